#pragma once

#include <QStringList>

// One run of udhcpc on wlan0 with the given arguments, bounded by the command
// runner's wait for udhcpc. True only when it ended by itself with status 0,
// that is when it obtained a lease.
namespace DhcpRun {
bool lease(const QStringList& arguments);
}
