#pragma once

#include <QString>
#include <QStringList>

// The wpa_cli command table: each operation's subcommand on wlan0, and the
// argument vectors the runners start wpa_cli and udhcpc with (no shell).
namespace WpaCommands {

enum class Op {
    Scan,
    ScanResult,
    ListNetwork,
    AddNetwork,
    SetNetwork,
    EnableNetwork,
    DisableNetwork,
    RemoveNetwork,
    SaveConfig,
    // Makes the client re-read its saved configuration.
    Reconfigure,
    Status,
    SignalPoll,
};

// "wpa_cli"
QString program();
// The operation's subcommand ("scan_result", "set_network", ...).
QString subcommand(Op op);
// "-i wlan0 <subcommand>" followed by extra, each word one argument.
QStringList arguments(Op op, const QStringList& extra = {});
// The same as one line, the program first and the words joined by blanks.
QString commandLine(Op op, const QStringList& extra = {});

// "udhcpc" and its arguments for one lease on wlan0: "-q" ends it once it
// has a lease instead of staying on to renew it.
QString dhcpProgram();
QStringList dhcpArguments();

} // namespace WpaCommands
