#pragma once

// Prepares the device root before anything reads a device path. On the device
// there is nothing to do. In a desktop build PELORIN_ROOT defaults to the
// build tree's device folder, and the stand-in tools and files are laid into
// the root: programs are refreshed, data files only created when missing.
namespace DeviceRoot {
void prepare();
}
