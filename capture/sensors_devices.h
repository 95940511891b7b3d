#pragma once

#include <cstdint>
#include <memory>

// Device layers of the motion sensor, the infrared flash and the display.
// The device build talks to the board's drivers (sensors_device.cpp); the
// desktop build uses the simulated devices of standin/. The distance sensor
// is reached through its driver kit's own calls (capture/rangingkit.h).

// One motion-sensor reading: seven 16-bit values in driver order.
struct MotionSample
{
    int16_t accX = 0;
    int16_t accY = 0;
    int16_t accZ = 0;
    int16_t gyroX = 0;
    int16_t gyroY = 0;
    int16_t gyroZ = 0;
    uint16_t intervalMs = 0;
};

// The motion sensor "/dev/qmi8658", opened and closed around every reading.
class IMotionSensor
{
public:
    virtual ~IMotionSensor() = default;
    virtual bool open() = 0;
    // One reading (request 0x800E500A, 14 bytes); false when the request fails.
    virtual bool read(MotionSample& sample) = 0;
    virtual void close() = 0;
};

std::unique_ptr<IMotionSensor> createMotionSensor();

// Opens "/dev/irled" read-write, writes the four bytes and closes it; false
// when it cannot be opened.
bool flashDeviceWrite(const char (&bytes)[4]);

// Opens "/dev/disp" read-write, issues request with the four 32-bit words and
// closes it; false when it cannot be opened, else result is the request's.
bool displayDeviceRequest(unsigned long request, const uint32_t (&words)[4], int* result);
