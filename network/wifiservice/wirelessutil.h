#pragma once

#include "network/wpacommands.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The service's own runner of wpa_cli and udhcpc: no shell, each argument
// passed whole, output kept up to 512 bytes (4096 for the scan results) and
// read as Latin-1.
class wirelessutil : public QObject
{
    Q_OBJECT
public:
    explicit wirelessutil(QObject* parent = nullptr);

    QString wireless_scan();
    QString wireless_scanresult();
    QString wireless_listnetwork();
    QString wireless_addnetwork();
    QString wireless_setssid(int id, QString ssid);
    // The same for a name given by its bytes (hex unless plain UTF-8).
    QString wireless_setssid(int id, const QByteArray& ssid);
    QString wireless_setpsk(int id, QString psk);
    QString wireless_setkeymgmt(int id, QString kind);
    QString wireless_setpriority(int id, int priority);
    QString wireless_enableallnetwork();
    QString wireless_removenetwork(int id);
    QString wireless_saveconfig();
    QString wireless_reconfigure();
    QString wireless_getstatus();
    // Runs udhcpc (bounded); true when it obtained a lease.
    bool wireless_udhcpnetwork();
    // Priority 10 for id, 1 for every other listed network, enable all, save,
    // then make the client re-read its configuration.
    QString wireless_selectnetwork(int id);

private:
    QString run(WpaCommands::Op op, const QStringList& extra, int limit = 512);
};

class systemutil : public QObject
{
    Q_OBJECT
public:
    explicit systemutil(QObject* parent = nullptr);
    QString system_poweroff();
    QString system_reboot();
};
