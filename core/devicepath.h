#pragma once

#include <QString>

// Every absolute device path goes through here. With PELORIN_ROOT set, that
// folder is put in front of each path and the application directory becomes
// $PELORIN_ROOT/root; without it the paths are the device's own.
namespace DevicePath {

// The root folder ("" on the device).
QString root();

// "/dev/video0" -> "$PELORIN_ROOT/dev/video0".
QString path(const QString& devicePath);

// Folder of the executable on the device ("/root"); $PELORIN_ROOT/root here.
QString appDir();

// Folder of the stand-in tools below the root ($PELORIN_ROOT/standin/bin).
QString toolsDir();

// A program to start (DeviceRoot::programPath): in a desktop build the
// stand-in tools folder, and for the device's own programs only that.
QString program(const QString& name);

} // namespace DevicePath
