#pragma once

#include <atomic>
#include <cstdint>

// The time-of-flight distance sensor through its driver kit
// (capture/rangingkit.h); dev is the kit's 16-bit sensor handle.
class RangingSensor
{
public:
    // Takes the chip from the kernel's driver, opens the bus, waits for the
    // chip to boot (at most ten 200 ms waits) and starts ranging: 0 when it
    // ranges, -1 without a bus, 1 when the chip never booted, otherwise the
    // sum of the kit's set-up statuses.
    static int init(uint16_t dev, int bus, uint8_t address);

    // One distance in centimetres with the offset (mm) added, or 200 without
    // one. The sensor is initialised first unless `ready`; more than 20
    // misses in a row close the bus and clear `ready`.
    int distance(uint16_t dev, std::atomic<bool>& ready, const std::atomic<int>& offset);

private:
    unsigned char m_misses = 0;  // readings in a row that found no data
};
