#include "network/cmdutil.h"

#include "core/timing.h"
#include "core/processrun.h"
#include "network/wifitext.h"
#include "core/systemcontrol.h"
#include "network/wpacommands.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>

// Starts null and is not set by the class itself, so it must be assigned before code such as the
// GData Wi-Fi operations uses it.
CmdUtil* g_pCmdUtil = nullptr;

namespace {

using WpaCommands::Op;

// Cuts at the first NUL byte, as reading into a C string would, and decodes the rest as UTF-8.
QString utf8UpToNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? bytes.left(nul) : bytes);
}

// "set_network <id> <key> "<value>"": the value whole, in double quotes.
QStringList quotedSetting(int id, const QString& key, const QString& value)
{
    return WpaCommands::arguments(Op::SetNetwork,
                                  {QString::number(id), key, QLatin1Char('"') + value + QLatin1Char('"')});
}

} // namespace

CmdUtil::CmdUtil(QObject* parent)
    : QObject(parent)
{
}

// The directory is stripped first, so "/sbin/udhcpc" gets the longer DHCP wait just as "udhcpc"
// does.
int CmdUtil::timeoutFor(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    if (name == QLatin1String("udhcpc"))
        return Timing::dhcpMs;
    return Timing::commandMs;
}

// The exit status is not passed on, so callers of the text functions can judge a command only by
// what it printed. started and timedOut may be null when the caller does not need them.
QByteArray CmdUtil::run(const QString& program, const QStringList& arguments, bool* started, bool* timedOut,
                        qint64 maxOutput)
{
    const ProcessRun::Result r = ProcessRun::run(program, arguments, timeoutFor(program), maxOutput);
    if (started)
        *started = r.started;
    if (timedOut)
        *timedOut = r.timedOut;
    // Neither message prints the arguments, which can hold a passphrase.
    if (!r.started)
        qDebug("failed to start, error %d", r.error);
    else if (r.timedOut)
        qDebug("%s did not finish in time and was stopped", qUtf8Printable(QFileInfo(program).fileName()));
    return r.output;
}

// splitCommand splits at spaces and takes double quotes as grouping, so a value that contains
// either must go through the forms with an argument list.
QString CmdUtil::sendCommand(QString command)
{
    QStringList parts = QProcess::splitCommand(command);
    // A blank command has no program to take; takeFirst needs a list that is not empty.
    if (parts.isEmpty())
        return QString();
    const QString program = parts.takeFirst();
    return sendCommand(program, parts);
}

QString CmdUtil::sendCommand(QString program, QStringList& arguments)
{
    return utf8UpToNul(run(program, arguments, nullptr, nullptr, ProcessRun::kDefaultMaxOutput));
}

// For commands with a short answer such as "OK". Unlike sendCommand it decodes as Latin-1, where
// each byte is one character, so the cut at 128 bytes cannot split a character.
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
    // Output that begins with a NUL is empty by now and ends here too.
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
    // Unloaded while the system is still up. The result is not looked at, so a failure here does
    // not hold up the power-off.
    systemControl()->unloadModule(QStringLiteral("8821cs"));
    return systemControl()->poweroff();
}

QString CmdUtil::reboot()
{
    return systemControl()->reboot();
}

QString CmdUtil::runWpa(WpaCommands::Op op, const QStringList& extra)
{
    QStringList args = WpaCommands::arguments(op, extra);
    return sendCommand(WpaCommands::program(), args);
}

QString CmdUtil::wireless_scan() { return runWpa(Op::Scan); }
QString CmdUtil::wireless_scanresult() { return runWpa(Op::ScanResult); }
QString CmdUtil::wireless_listnetwork() { return runWpa(Op::ListNetwork); }
QString CmdUtil::wireless_addnetwork() { return runWpa(Op::AddNetwork); }

QString CmdUtil::wireless_setssid(int id, QString ssid)
{
    return sendCommand2(WpaCommands::program(), quotedSetting(id, QStringLiteral("ssid"), ssid));
}

QString CmdUtil::wireless_setpsk(int id, QString psk)
{
    return sendCommand2(WpaCommands::program(), quotedSetting(id, QStringLiteral("psk"), psk));
}

QString CmdUtil::wireless_setkeymgmt(int id, QString kind)
{
    if (kind != QLatin1String("NONE") && kind != QLatin1String("WPA_PSK") && kind != QLatin1String("WPA2_PSK"))
        return QString();
    return runWpa(Op::SetNetwork, {QString::number(id), QStringLiteral("key_mgmt"), kind});
}

QString CmdUtil::wireless_setpriority(int id, int priority)
{
    const QStringList extra{QString::number(id), QStringLiteral("priority"), QString::number(priority)};
    qDebug("sendCommand [%s]", qUtf8Printable(WpaCommands::commandLine(Op::SetNetwork, extra)));
    const QString result = runWpa(Op::SetNetwork, extra);
    qDebug("gotResult [%s]", qUtf8Printable(result));
    return result;
}

QString CmdUtil::wireless_enablenetwork(int id) { return runWpa(Op::EnableNetwork, {QString::number(id)}); }
QString CmdUtil::wireless_enableallnetwork() { return runWpa(Op::EnableNetwork, {QStringLiteral("all")}); }
QString CmdUtil::wireless_disablenetwork(int id) { return runWpa(Op::DisableNetwork, {QString::number(id)}); }
QString CmdUtil::wireless_removenetwork(int id) { return runWpa(Op::RemoveNetwork, {QString::number(id)}); }
QString CmdUtil::wireless_saveconfig() { return runWpa(Op::SaveConfig); }
// This runner's reconfigure saves the configuration (the Wi-Fi service's makes the client re-read it).
QString CmdUtil::wireless_reconfigure() { return runWpa(Op::SaveConfig); }
QString CmdUtil::wireless_getstatus() { return runWpa(Op::Status); }
QString CmdUtil::wireless_getRSSI() { return runWpa(Op::SignalPoll); }

QString CmdUtil::wireless_udhcpnetwork()
{
    QStringList args = WpaCommands::dhcpArguments();
    return sendCommand(WpaCommands::dhcpProgram(), args);
}

// Prefers one network by priority rather than by wpa_cli's select_network, which would disable the
// others. With ids 0, 1, 2 and id 1, the priorities become 1, 10, 1.
QString CmdUtil::wireless_selectnetwork(int id)
{
    const QStringList lines = wireless_listnetwork().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    qDebug() << "cmdUtil StrList: " << lines;
    qDebug() << "cmdUtil length: " << lines.size();
    // Starts at 1 because the first line of list_network holds the column titles.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        // Skips the empty piece after the last newline. Empty fields are kept in the split, so a
        // row with an empty name still has its columns.
        if (fields.size() < 3)
            continue;
        const int netId = fields.at(0).trimmed().toInt();
        wireless_setpriority(netId, netId == id ? 10 : 1);
    }
    // Comes after the priorities, so that they are in place when the networks become available.
    wireless_enableallnetwork();
    // The caller sees the answer of this last command only; those of the steps before it are
    // dropped.
    return wireless_reconfigure();
}

// COMPLETED means that association and key exchange are done; it says nothing about an IP address,
// which udhcpc obtains separately.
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
