#pragma once

#include <cstdint>

// Sets the system clock to a Unix time in seconds through the kernel's 64-bit
// call, so a time after 2038 does not wrap on a board whose C library has a
// 32-bit time_t. False (errno set) when the kernel refuses it.
bool setSystemClock64(std::int64_t seconds);
