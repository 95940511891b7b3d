#pragma once

// The device's camera sensor and video engine are hardware beside the
// processor. In a desktop build their stand-ins are threads; where the
// machine has processors to spare, those threads run on processors of their
// own, apart from the program's: a frame's encode waits for its slowest
// slice, so a turn one of its threads loses to another thread is lost whole.
namespace HardwareCores {

// Keeps the calling thread, and every thread it starts from now on, off the
// stand-in hardware's processors; main() calls it first. True when
// processors were set apart; on the device, and on a desktop with fewer than
// eight processors, nothing is placed.
bool keepProgramOff();

} // namespace HardwareCores
