/*
 * Builds the words that wpa_cli and udhcpc are started with. Callers pass an operation and its
 * extra words; arguments() puts the interface and the subcommand in front, and commandLine() joins
 * the same words into text.
 */
#include "network/wpacommands.h"

namespace WpaCommands {

namespace {
// Shared by both argument vectors, so the lease is asked for on the interface that wpa_cli
// controls.
const char* const kInterface = "wlan0";
}

QString program()
{
    return QStringLiteral("wpa_cli");
}

QString subcommand(Op op)
{
    switch (op) {
    case Op::Scan: return QStringLiteral("scan");
    // wpa_cli accepts an unambiguous beginning of a command name; its full names here are
    // scan_results and list_networks.
    case Op::ScanResult: return QStringLiteral("scan_result");
    case Op::ListNetwork: return QStringLiteral("list_network");
    case Op::AddNetwork: return QStringLiteral("add_network");
    case Op::SetNetwork: return QStringLiteral("set_network");
    case Op::EnableNetwork: return QStringLiteral("enable_network");
    case Op::DisableNetwork: return QStringLiteral("disable_network");
    case Op::RemoveNetwork: return QStringLiteral("remove_network");
    case Op::SaveConfig: return QStringLiteral("save_config");
    case Op::Reconfigure: return QStringLiteral("reconfigure");
    case Op::Status: return QStringLiteral("status");
    case Op::SignalPoll: return QStringLiteral("signal_poll");
    }
    return QString();
}

QStringList arguments(Op op, const QStringList& extra)
{
    return QStringList{QStringLiteral("-i"), QString::fromLatin1(kInterface), subcommand(op)} + extra;
}

QString commandLine(Op op, const QStringList& extra)
{
    // Joining loses the word boundaries: an argument with a blank in it looks like two.
    return program() + QLatin1Char(' ') + arguments(op, extra).join(QLatin1Char(' '));
}

QString dhcpProgram()
{
    return QStringLiteral("udhcpc");
}

QStringList dhcpArguments()
{
    return {QStringLiteral("-i"), QString::fromLatin1(kInterface), QStringLiteral("-q")};
}

} // namespace WpaCommands
