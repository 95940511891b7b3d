/*
 * Turns each Wi-Fi request into one wpa_cli call and hands back the text it printed. The wpa_cli
 * calls meet in run(), which settles program, time limit and output cap; no state is kept between
 * calls. The setters work on the id of a configured network, and a value they refuse gives an
 * empty string with no command run. Selecting a network chains several of the other calls.
 */
#include "network/wifiservice/wirelessutil.h"

#include "core/processrun.h"
#include "network/cmdutil.h"
#include "network/dhcprun.h"
#include "network/wifitext.h"
#include "network/wpacommands.h"

#include <QDebug>

using WpaCommands::Op;

wirelessutil::wirelessutil(QObject* parent)
    : QObject(parent)
{
}

QString wirelessutil::run(Op op, const QStringList& extra, int limit)
{
    const QString program = WpaCommands::program();
    const ProcessRun::Result r =
        ProcessRun::run(program, WpaCommands::arguments(op, extra), CmdUtil::timeoutFor(program), limit);
    QByteArray out = r.output;
    // Text ends at the first zero byte. Latin-1 then maps each byte to one character, so bytes
    // above 0x7f survive for WifiText to read.
    const int nul = out.indexOf('\0');
    if (nul >= 0)
        out.truncate(nul);
    return QString::fromLatin1(out);
}

QString wirelessutil::wireless_scan() { return run(Op::Scan, {}); }
QString wirelessutil::wireless_scanresult() { return run(Op::ScanResult, {}, 4096); }
QString wirelessutil::wireless_listnetwork() { return run(Op::ListNetwork, {}); }
QString wirelessutil::wireless_addnetwork() { return run(Op::AddNetwork, {}); }

QString wirelessutil::wireless_setssid(int id, QString ssid)
{
    // toUtf8() gives a QByteArray, so this picks the byte overload and does not call itself.
    return wireless_setssid(id, ssid.toUtf8());
}

QString wirelessutil::wireless_setssid(int id, const QByteArray& ssid)
{
    return run(Op::SetNetwork, {QString::number(id), QStringLiteral("ssid"), WifiText::ssidValueOfBytes(ssid)});
}

QString wirelessutil::wireless_setpsk(int id, QString psk)
{
    if (!WifiText::passphraseAcceptable(psk))
        return QString();
    // The quotes mark a passphrase; wpa_supplicant reads an unquoted psk as a raw key in hex.
    return run(Op::SetNetwork, {QString::number(id), QStringLiteral("psk"), QLatin1Char('"') + psk + QLatin1Char('"')});
}

QString wirelessutil::wireless_setkeymgmt(int id, QString kind)
{
    // The kind is sent unquoted, so only these exact spellings pass.
    if (kind != QLatin1String("NONE") && kind != QLatin1String("WPA_PSK") && kind != QLatin1String("WPA2_PSK"))
        return QString();
    return run(Op::SetNetwork, {QString::number(id), QStringLiteral("key_mgmt"), kind});
}

QString wirelessutil::wireless_setpriority(int id, int priority)
{
    return run(Op::SetNetwork, {QString::number(id), QStringLiteral("priority"), QString::number(priority)});
}

QString wirelessutil::wireless_enableallnetwork() { return run(Op::EnableNetwork, {QStringLiteral("all")}); }

QString wirelessutil::wireless_removenetwork(int id)
{
    return run(Op::RemoveNetwork, {QString::number(id)});
}

QString wirelessutil::wireless_saveconfig() { return run(Op::SaveConfig, {}); }
QString wirelessutil::wireless_reconfigure() { return run(Op::Reconfigure, {}); }
QString wirelessutil::wireless_getstatus() { return run(Op::Status, {}); }

bool wirelessutil::wireless_udhcpnetwork()
{
    return DhcpRun::lease(WpaCommands::dhcpArguments());
}

QString wirelessutil::wireless_selectnetwork(int id)
{
    const QList<WifiText::SavedNetwork> nets = WifiText::parseNetworkList(wireless_listnetwork());
    qDebug() << "StrList: " << nets.size() << "networks";
    // Higher priority is preferred: with ids 0, 1 and 2 listed and 1 chosen, they get 1, 10 and 1.
    // An id that is not listed leaves them all at 1.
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
    // The time limit is given here directly, where run() asks CmdUtil for it.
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
