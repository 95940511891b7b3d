#pragma once

// The device's camera sensor and video engine are hardware beside the
// processor. In a desktop build their stand-ins are threads; asked to
// (PELORIN_PLACE_HARDWARE=1, as a benchmark does to model the device), those
// threads run on processors of their own, apart from the program's. By
// default nothing is placed: on a busy machine a thread tied to a processor
// waits for it while others stand idle.
namespace HardwareCores {

// The environment variable that turns the placement on when it is "1".
extern const char* const kSwitch;

// Keeps the calling thread, and every thread it starts from now on, off the
// stand-in hardware's processors; main() calls it first. True when
// processors were set apart; on the device, with the switch off, and on a
// desktop with fewer than eight processors, nothing is placed.
bool keepProgramOff();

} // namespace HardwareCores
