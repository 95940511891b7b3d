#pragma once

#include <atomic>

class IMotionSensor;
class PitchFilter;

// The motion sensor's pitch, the infrared flash, the screen's power and the
// power-supply readings, each one step on its device.
namespace SensorReadings {

// Opens the sensor, takes one reading through the filter and closes it: the
// pitch in whole degrees with the offset added, or -1 when the sensor cannot
// be opened or read (the filter is then left alone).
int pitch(IMotionSensor& sensor, PitchFilter& filter, const std::atomic<int>& offset);

// Switches the infrared flash (logged when its device cannot be opened).
void setFlash(bool on);

// Switches the screen: the display request's result, or -1 when the device
// cannot be opened; `screenOn` follows only a request made.
int setScreen(bool on, std::atomic<int>& screenOn);

// 1 when USB power, or a battery, is present; 0 otherwise.
int usbPresent();
int batteryPresent();
// The battery's capacity (0 to 100) plus 10.
int batteryPercent();

} // namespace SensorReadings
