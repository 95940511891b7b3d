#pragma once

#include <cstdint>
#include <memory>

// Device layers of the aiming sensors, the infrared flash and the display.
// The device build talks to the board's drivers (sensors_device.cpp); the
// desktop build uses the simulated devices of standin/.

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

// Result of one ranging measurement.
struct RangingResult
{
    uint8_t status = 0;
    uint16_t distanceMm = 0;
    uint16_t ambientRate = 0;
    uint16_t signalRate = 0;
    uint16_t spads = 0;
};

// The time-of-flight sensor on an I2C bus. Every call but i2cInit returns a
// status code, 0 for success. The kit holds one open bus at a time.
class IRangingKit
{
public:
    virtual ~IRangingKit() = default;
    // Opens "/dev/i2c-<bus>" and selects the address; negative on failure.
    // A bus still open from an earlier call is closed first.
    virtual int i2cInit(uint16_t dev, int bus, uint8_t address) = 0;
    virtual int i2cDeinit() = 0;
    virtual int readWord(uint16_t dev, uint16_t index, uint16_t* value) = 0;
    virtual int bootState(uint16_t dev, uint8_t* booted) = 0;
    virtual int waitMs(uint16_t dev, int ms) = 0;
    virtual int sensorInit(uint16_t dev) = 0;
    // 1 short, 2 long.
    virtual int setDistanceMode(uint16_t dev, uint16_t mode) = 0;
    virtual int setTimingBudgetInMs(uint16_t dev, uint16_t ms) = 0;
    virtual int setInterMeasurementInMs(uint16_t dev, uint32_t ms) = 0;
    virtual int startRanging(uint16_t dev) = 0;
    virtual int checkForDataReady(uint16_t dev, uint8_t* ready) = 0;
    virtual int getResult(uint16_t dev, RangingResult* result) = 0;
    virtual int clearInterrupt(uint16_t dev) = 0;
};

// The process-wide kit (it owns the bus like the driver it stands for).
IRangingKit& rangingKit();

// Register of the sensor's model identification.
constexpr uint16_t kRangingModelIdRegister = 0x010F;

// Opens "/dev/irled" read-write, writes the four bytes and closes it; false
// when it cannot be opened.
bool flashDeviceWrite(const char (&bytes)[4]);

// Opens "/dev/disp" read-write, issues request with the four 32-bit words and
// closes it; false when it cannot be opened, else result is the request's.
bool displayDeviceRequest(unsigned long request, const uint32_t (&words)[4], int* result);
