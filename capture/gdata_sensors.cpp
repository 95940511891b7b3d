// The hub's aiming sensors, infrared flash, screen power and power readings.
#include "core/gdata.h"

#include "capture/rangingsensor.h"
#include "capture/sensorreadings.h"
#include "capture/sensors_devices.h"
#include "capture/sensors_pitchfilter.h"

PitchFilter& hubPitchFilter()
{
    // Built on the first call and kept for the process, so the filter's state carries over from
    // one reading to the next although getDOF makes a new sensor object each time.
    static PitchFilter filter;
    return filter;
}

int GData::getDOF()
{
    std::unique_ptr<IMotionSensor> sensor = createMotionSensor();
    return SensorReadings::pitch(*sensor, hubPitchFilter(), m_nPitchOffset);
}

int GData::initRangingSensor(int bus, unsigned char address)
{
    // Leaves m_bRangingReady as it is: while that flag is false, getDistance runs the
    // initialisation again.
    return RangingSensor::init(uint16_t(m_nRangingDev.load()), bus, address);
}

int GData::getDistance()
{
    // One sensor, one count of misses for the process.
    static RangingSensor sensor;
    return sensor.distance(uint16_t(m_nRangingDev.load()), m_bRangingReady, m_nDistanceOffset);
}

void GData::FlashOn()
{
    SensorReadings::setFlash(true);
}

void GData::FlashOff()
{
    SensorReadings::setFlash(false);
}

int GData::screenOff()
{
    return SensorReadings::setScreen(false, m_bScreenOn);
}

int GData::screenOn()
{
    return SensorReadings::setScreen(true, m_bScreenOn);
}

int GData::getUSBPresentState()
{
    return SensorReadings::usbPresent();
}

int GData::getBatteryPresentState()
{
    return SensorReadings::batteryPresent();
}

int GData::getBatteryPercent()
{
    // A capacity file that cannot be opened counts as 0 and therefore reads as 10 here.
    return SensorReadings::batteryPercent();
}
