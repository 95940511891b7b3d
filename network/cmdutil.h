#pragma once

#include "network/wpacommands.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Runs the external programs that control Wi-Fi, DHCP, power-off and reboot
// and hands back what they print. Programs are started without a shell; every
// wait is bounded (wpa_cli 10 s, udhcpc 30 s, others 10 s; see core/timing.h)
// and a program that outlives its wait is killed and counts as printing
// nothing.
class CmdUtil : public QObject
{
    Q_OBJECT
public:
    explicit CmdUtil(QObject* parent = nullptr);

    QString sendCommand(QString command);
    QString sendCommand(QString program, QStringList& arguments);
    QString sendCommand2(QString program, QStringList arguments);

    QString poweroff();
    QString reboot();
    QString wireless_scan();
    QString wireless_scanresult();
    QString wireless_listnetwork();
    QString wireless_addnetwork();
    QString wireless_setssid(int id, QString ssid);
    QString wireless_setpsk(int id, QString psk);
    QString wireless_setkeymgmt(int id, QString kind);
    QString wireless_setpriority(int id, int priority);
    QString wireless_enablenetwork(int id);
    QString wireless_enableallnetwork();
    QString wireless_disablenetwork(int id);
    QString wireless_removenetwork(int id);
    QString wireless_saveconfig();
    QString wireless_reconfigure();
    QString wireless_getstatus();
    QString wireless_getRSSI();
    QString wireless_udhcpnetwork();
    QString wireless_selectnetwork(int id);
    bool wireless_is_connected();

    // Wait limit in milliseconds for a program name.
    static int timeoutFor(const QString& program);

private:
    // Starts program with arguments; output read fully. started=false when it
    // could not be started. timedOut=true when it was killed.
    QByteArray run(const QString& program, const QStringList& arguments, bool* started, bool* timedOut,
                   qint64 maxOutput);

    // wpa_cli with the operation's arguments, through sendCommand.
    QString runWpa(WpaCommands::Op op, const QStringList& extra = {});
};

extern CmdUtil* g_pCmdUtil;
