#pragma once

// Prepares the device root before anything reads a device path. On the device
// there is nothing to do. In a desktop build PELORIN_ROOT defaults to the
// build tree's device folder, and the stand-in tools and files are laid into
// the root: programs are refreshed, data files only created when missing.
#include <QString>

namespace DeviceRoot {
void prepare();

// Where a program named without a folder is started from. On the device: the
// search path. In a desktop build the device's own programs (wpa_cli, udhcpc,
// bluetoothctl, rfcomm) come only from the stand-in tools folder, never from
// the host; a missing stand-in is an error line and a path that does not
// start. Other programs: the stand-in when there is one, else the search path.
QString programPath(const QString& name);
}
