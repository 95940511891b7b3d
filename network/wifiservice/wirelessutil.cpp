#include "network/wifiservice/wirelessutil.h"

#include "core/processrun.h"
#include "network/cmdutil.h"
#include "network/dhcprun.h"
#include "network/wifitext.h"

#include <QDebug>

namespace {

QString runCommandLine(const QString& commandLine, const QStringList& extra, int limit)
{
    QStringList args = commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString program = args.takeFirst();
    args += extra;
    const ProcessRun::Result r = ProcessRun::run(program, args, CmdUtil::timeoutFor(program), limit);
    QByteArray out = r.output;
    const int nul = out.indexOf('\0');
    if (nul >= 0)
        out.truncate(nul);
    return QString::fromLatin1(out);
}

} // namespace

wirelessutil::wirelessutil(QObject* parent)
    : QObject(parent)
    , m_pScan("wpa_cli -i wlan0 scan")
    , m_pScanResult("wpa_cli -i wlan0 scan_result")
    , m_pListNetwork("wpa_cli -i wlan0 list_network")
    , m_pAddNetwork("wpa_cli -i wlan0 add_network")
    , m_pSelectNetwork("wpa_cli -i wlan0 select_network")
    , m_pSetSSID("wpa_cli -i wlan0 set_network")
    , m_pSetPSK("wpa_cli -i wlan0 set_network")
    , m_pSetKeyMgmt("wpa_cli -i wlan0 set_network")
    , m_pSetPriority("wpa_cli -i wlan0 set_network")
    , m_pEnableNetwork("wpa_cli -i wlan0 enable_network")
    , m_pDisableNetwork("wpa_cli -i wlan0 disable_network")
    , m_pRemoveNetwork("wpa_cli -i wlan0 remove_network")
    , m_pSaveConfig("wpa_cli -i wlan0 save_config")
    , m_pReconfigure("wpa_cli -i wlan0 reconfigure")
    , m_pGetStatus("wpa_cli -i wlan0 status")
    // "-q": the DHCP client ends once it has a lease instead of staying on
    // to renew it (the status loop waits for every command to end).
    , m_pUdhcpc("udhcpc -i wlan0 -q")
{
}

QString wirelessutil::run(const char* command, const QStringList& extra, int limit)
{
    return runCommandLine(QString::fromLatin1(command), extra, limit);
}

QString wirelessutil::wireless_scan() { return run(m_pScan, {}); }
QString wirelessutil::wireless_scanresult() { return run(m_pScanResult, {}, 4096); }
QString wirelessutil::wireless_listnetwork() { return run(m_pListNetwork, {}); }
QString wirelessutil::wireless_addnetwork() { return run(m_pAddNetwork, {}); }

QString wirelessutil::wireless_setssid(int id, QString ssid)
{
    return wireless_setssid(id, ssid.toUtf8());
}

QString wirelessutil::wireless_setssid(int id, const QByteArray& ssid)
{
    return run(m_pSetSSID, {QString::number(id), QStringLiteral("ssid"), WifiText::ssidValueOfBytes(ssid)});
}

QString wirelessutil::wireless_setpsk(int id, QString psk)
{
    if (!WifiText::passphraseAcceptable(psk))
        return QString();
    return run(m_pSetPSK, {QString::number(id), QStringLiteral("psk"), QLatin1Char('"') + psk + QLatin1Char('"')});
}

QString wirelessutil::wireless_setkeymgmt(int id, QString kind)
{
    if (kind != QLatin1String("NONE") && kind != QLatin1String("WPA_PSK") && kind != QLatin1String("WPA2_PSK"))
        return QString();
    return run(m_pSetKeyMgmt, {QString::number(id), QStringLiteral("key_mgmt"), kind});
}

QString wirelessutil::wireless_setpriority(int id, int priority)
{
    return run(m_pSetPriority, {QString::number(id), QStringLiteral("priority"), QString::number(priority)});
}

QString wirelessutil::wireless_enableallnetwork() { return run(m_pEnableNetwork, {QStringLiteral("all")}); }

QString wirelessutil::wireless_removenetwork(int id)
{
    return run(m_pRemoveNetwork, {QString::number(id)});
}

QString wirelessutil::wireless_saveconfig() { return run(m_pSaveConfig, {}); }
QString wirelessutil::wireless_reconfigure() { return run(m_pReconfigure, {}); }
QString wirelessutil::wireless_getstatus() { return run(m_pGetStatus, {}); }

bool wirelessutil::wireless_udhcpnetwork()
{
    QStringList args = QString::fromLatin1(m_pUdhcpc).split(QLatin1Char(' '));
    args.removeFirst();
    return DhcpRun::lease(args);
}

QString wirelessutil::wireless_selectnetwork(int id)
{
    const QList<WifiText::SavedNetwork> nets = WifiText::parseNetworkList(wireless_listnetwork());
    qDebug() << "StrList: " << nets.size() << "networks";
    for (const WifiText::SavedNetwork& n : nets)
        wireless_setpriority(n.id, n.id == id ? 10 : 1);
    wireless_enableallnetwork();
    // reconfigure re-reads the saved file: what was just set must be in it.
    wireless_saveconfig();
    return wireless_reconfigure();
}

systemutil::systemutil(QObject* parent)
    : QObject(parent)
{
}

QString systemutil::system_poweroff()
{
    const QString out = QString::fromLatin1(ProcessRun::run(QStringLiteral("poweroff"), {}, 10000).output);
    qDebug("system_poweroff ++ [%s]\n", qUtf8Printable(out));
    return out;
}

QString systemutil::system_reboot()
{
    const QString out = QString::fromLatin1(ProcessRun::run(QStringLiteral("reboot"), {}, 10000).output);
    qDebug("system_reboot ++ [%s]\n", qUtf8Printable(out));
    return out;
}
