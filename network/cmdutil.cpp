#include "network/cmdutil.h"

#include "core/timing.h"
#include "core/processrun.h"
#include "network/wifitext.h"
#include "core/systemcontrol.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>

CmdUtil* g_pCmdUtil = nullptr;

namespace {

QString utf8UpToNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? bytes.left(nul) : bytes);
}

} // namespace

CmdUtil::CmdUtil(QObject* parent)
    : QObject(parent)
    , m_strPowerOff(QStringLiteral("poweroff"))
    , m_strReboot(QStringLiteral("reboot"))
    , m_strScan(QStringLiteral("wpa_cli -i wlan0 scan"))
    , m_strScanResult(QStringLiteral("wpa_cli -i wlan0 scan_result"))
    , m_strListNetwork(QStringLiteral("wpa_cli -i wlan0 list_network"))
    , m_strAddNetwork(QStringLiteral("wpa_cli -i wlan0 add_network"))
    , m_strSelectNetwork(QStringLiteral("wpa_cli -i wlan0 select_network"))
    , m_strSetSSID(QStringLiteral("wpa_cli -i wlan0 set_network"))
    , m_strSetPSK(QStringLiteral("wpa_cli -i wlan0 set_network"))
    , m_strSetKeyMgmt(QStringLiteral("wpa_cli -i wlan0 set_network"))
    , m_strSetPriority(QStringLiteral("wpa_cli -i wlan0 set_network"))
    , m_strEnableNetwork(QStringLiteral("wpa_cli -i wlan0 enable_network"))
    , m_strDisableNetwork(QStringLiteral("wpa_cli -i wlan0 disable_network"))
    , m_strRemoveNetwork(QStringLiteral("wpa_cli -i wlan0 remove_network"))
    , m_strSaveConfig(QStringLiteral("wpa_cli -i wlan0 save_config"))
    , m_strReconfigure(QStringLiteral("wpa_cli -i wlan0 save_config"))
    , m_strGetStatus(QStringLiteral("wpa_cli -i wlan0 status"))
    , m_strGetRSSI(QStringLiteral("wpa_cli -i wlan0 signal_poll"))
    , m_pUdhcpc("udhcpc -i wlan0 -q")
{
}

int CmdUtil::timeoutFor(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    if (name == QLatin1String("udhcpc"))
        return Timing::dhcpMs;
    return Timing::commandMs;
}

QByteArray CmdUtil::run(const QString& program, const QStringList& arguments, bool* started, bool* timedOut,
                        qint64 maxOutput)
{
    const ProcessRun::Result r = ProcessRun::run(program, arguments, timeoutFor(program), maxOutput);
    if (started)
        *started = r.started;
    if (timedOut)
        *timedOut = r.timedOut;
    if (!r.started)
        qDebug("failed to start, error %d", r.error);
    else if (r.timedOut)
        qDebug("%s did not finish in time and was stopped", qUtf8Printable(QFileInfo(program).fileName()));
    return r.output;
}

QString CmdUtil::sendCommand(QString command)
{
    QStringList parts = QProcess::splitCommand(command);
    if (parts.isEmpty())
        return QString();
    const QString program = parts.takeFirst();
    return sendCommand(program, parts);
}

QString CmdUtil::sendCommand(QString program, QStringList& arguments)
{
    return utf8UpToNul(run(program, arguments, nullptr, nullptr, ProcessRun::kDefaultMaxOutput));
}

QString CmdUtil::sendCommand2(QString program, QStringList arguments)
{
    bool started = false;
    // Only the first 128 bytes are kept; the rest is read and dropped.
    QByteArray out = run(program, arguments, &started, nullptr, 128);
    if (!started) {
        qDebug("sendCommand2 popen error!\n");
        return QString();
    }
    const int nul = out.indexOf('\0');
    if (nul >= 0)
        out.truncate(nul);
    if (out.isEmpty()) {
        qDebug("sendCommand2 read error! \n");
        return QString();
    }
    const QString text = QString::fromLatin1(out);
    qDebug("sendCommand2 Result[%s]", qUtf8Printable(text));
    return text;
}

QString CmdUtil::poweroff()
{
    systemControl()->unloadModule(QStringLiteral("8821cs"));
    return systemControl()->poweroff();
}

QString CmdUtil::reboot()
{
    return systemControl()->reboot();
}

QString CmdUtil::wireless_scan() { return sendCommand(m_strScan); }
QString CmdUtil::wireless_scanresult() { return sendCommand(m_strScanResult); }
QString CmdUtil::wireless_listnetwork() { return sendCommand(m_strListNetwork); }
QString CmdUtil::wireless_addnetwork() { return sendCommand(m_strAddNetwork); }

QString CmdUtil::wireless_setssid(int id, QString ssid)
{
    QStringList args = QProcess::splitCommand(m_strSetSSID);
    const QString program = args.takeFirst();
    args << QString::number(id) << QStringLiteral("ssid") << QLatin1Char('"') + ssid + QLatin1Char('"');
    return sendCommand2(program, args);
}

QString CmdUtil::wireless_setpsk(int id, QString psk)
{
    QStringList args = QProcess::splitCommand(m_strSetPSK);
    const QString program = args.takeFirst();
    args << QString::number(id) << QStringLiteral("psk") << QLatin1Char('"') + psk + QLatin1Char('"');
    return sendCommand2(program, args);
}

QString CmdUtil::wireless_setkeymgmt(int id, QString kind)
{
    if (kind != QLatin1String("NONE") && kind != QLatin1String("WPA_PSK") && kind != QLatin1String("WPA2_PSK"))
        return QString();
    return sendCommand(m_strSetKeyMgmt + QLatin1Char(' ') + QString::number(id) + QStringLiteral(" key_mgmt ") + kind);
}

QString CmdUtil::wireless_setpriority(int id, int priority)
{
    const QString command = m_strSetPriority + QLatin1Char(' ') + QString::number(id) + QStringLiteral(" priority ")
                            + QString::number(priority);
    qDebug("sendCommand [%s]", qUtf8Printable(command));
    const QString result = sendCommand(command);
    qDebug("gotResult [%s]", qUtf8Printable(result));
    return result;
}

QString CmdUtil::wireless_enablenetwork(int id)
{
    return sendCommand(m_strEnableNetwork + QLatin1Char(' ') + QString::number(id));
}

QString CmdUtil::wireless_enableallnetwork()
{
    return sendCommand(m_strEnableNetwork + QStringLiteral(" all"));
}

QString CmdUtil::wireless_disablenetwork(int id)
{
    return sendCommand(m_strDisableNetwork + QLatin1Char(' ') + QString::number(id));
}

QString CmdUtil::wireless_removenetwork(int id)
{
    return sendCommand(m_strRemoveNetwork + QLatin1Char(' ') + QString::number(id));
}

QString CmdUtil::wireless_saveconfig() { return sendCommand(m_strSaveConfig); }
QString CmdUtil::wireless_reconfigure() { return sendCommand(m_strReconfigure); }
QString CmdUtil::wireless_getstatus() { return sendCommand(m_strGetStatus); }
QString CmdUtil::wireless_getRSSI() { return sendCommand(m_strGetRSSI); }
QString CmdUtil::wireless_udhcpnetwork() { return sendCommand(QString::fromUtf8(m_pUdhcpc)); }

QString CmdUtil::wireless_selectnetwork(int id)
{
    const QStringList lines = wireless_listnetwork().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    qDebug() << "cmdUtil StrList: " << lines;
    qDebug() << "cmdUtil length: " << lines.size();
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        if (fields.size() < 3)
            continue;
        const int netId = fields.at(0).trimmed().toInt();
        wireless_setpriority(netId, netId == id ? 10 : 1);
    }
    wireless_enableallnetwork();
    return wireless_reconfigure();
}

bool CmdUtil::wireless_is_connected()
{
    // Keys count only at the start of a line: a network may be named anything.
    if (WifiText::lastState(wireless_getstatus()) == QLatin1String("COMPLETED")) {
        qDebug("WiFi is connected (wpa_cli)");
        return true;
    }
    qDebug("WiFi is not connected (wpa_cli)");
    return false;
}
