#pragma once

#include <cstdint>

// The time-of-flight sensor's driver kit and its Linux I2C layer, declared
// from the calls the hub makes. The device build links the board's kit
// library; the desktop build's stand-in (standin/tof_standin.cpp) defines the
// same calls over a simulated sensor. Every call but the bus calls returns a
// status code, 0 for success; dev is the hub's 16-bit sensor handle.
extern "C" {

// One measurement as VL53L1X_GetResult fills it.
struct RangingKitResult
{
    uint8_t status;       // range status, 0 for a valid range
    uint16_t distanceMm;
    uint16_t ambientRate;
    uint16_t signalRate;
    uint16_t spads;       // number of SPADs
};

// Opens "/dev/i2c-<bus>" and selects the address; negative on failure.
int VL53L1X_UltraLite_Linux_I2C_Init(uint16_t dev, int bus, uint8_t address);
int VL53L1X_UltraLite_Linux_I2C_Deinit();

int8_t VL53L1_RdWord(uint16_t dev, uint16_t index, uint16_t* value);
int8_t VL53L1_WaitMs(uint16_t dev, int32_t ms);
int8_t VL53L1X_BootState(uint16_t dev, uint8_t* booted);
int8_t VL53L1X_SensorInit(uint16_t dev);
// 1 short, 2 long.
int8_t VL53L1X_SetDistanceMode(uint16_t dev, uint16_t mode);
int8_t VL53L1X_SetTimingBudgetInMs(uint16_t dev, uint16_t ms);
int8_t VL53L1X_SetInterMeasurementInMs(uint16_t dev, uint32_t ms);
int8_t VL53L1X_StartRanging(uint16_t dev);
int8_t VL53L1X_CheckForDataReady(uint16_t dev, uint8_t* ready);
int8_t VL53L1X_GetResult(uint16_t dev, RangingKitResult* result);
int8_t VL53L1X_ClearInterrupt(uint16_t dev);
}

// Register of the sensor's model identification.
constexpr uint16_t kRangingModelIdRegister = 0x010F;
