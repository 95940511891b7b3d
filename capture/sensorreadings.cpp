#include "capture/sensorreadings.h"

#include "capture/sensors_devices.h"
#include "capture/sensors_pitchfilter.h"
#include "core/devicepath.h"

#include <QDebug>
#include <QFile>

namespace {

// Reads up to 10 bytes of a power-supply file; the number it holds (0 when
// it is not one) held to [low, high], or fallback when the file cannot be
// opened or is empty.
int readPowerSupplyNumber(const QString& devicePath, const char* failLog, int fallback, int low, int high)
{
    QFile file(DevicePath::path(devicePath));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("%s", failLog);
        return fallback;
    }
    const QByteArray bytes = file.read(10);
    file.close();
    if (bytes.isEmpty())
        return fallback;
    QString text = QString::fromLatin1(bytes);
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text.remove(QLatin1Char('\n'));
    return int(qBound(qint64(low), text.toLongLong(nullptr, 10), qint64(high)));
}

} // namespace

int SensorReadings::pitch(IMotionSensor& sensor, PitchFilter& filter, const std::atomic<int>& offset)
{
    if (!sensor.open()) {
        qDebug("qmi8658 open_device FAIL");
        return -1;
    }
    MotionSample sample;
    const bool read = sensor.read(sample);
    sensor.close();
    if (!read) {
        // A lost reading must not look like a level device: the filter is left alone.
        qDebug("qmi8658 read FAIL");
        return -1;
    }
    const float angle = filter.update(sample);
    return int(angle) + offset;
}

void SensorReadings::setFlash(bool on)
{
    static const char kLit[4] = {'0', '2', '2', '\0'};
    static const char kDark[4] = {'0', '0', '0', '\0'};
    if (!(on ? flashDeviceWrite(kLit) : flashDeviceWrite(kDark)))
        qDebug("FLUSH open_device FAIL");
}

int SensorReadings::setScreen(bool on, std::atomic<int>& screenOn)
{
    int result = -1;
    if (!displayDeviceRequest(15, {0, on ? 1u : 0u, 0, 0}, &result))
        return -1;
    screenOn = on ? 1 : 0;
    return result;
}

int SensorReadings::usbPresent()
{
    return readPowerSupplyNumber(QStringLiteral("/sys/class/power_supply/usb/present"),
                                 "usb present open_device FAIL", 0, 0, 1);
}

int SensorReadings::batteryPresent()
{
    return readPowerSupplyNumber(QStringLiteral("/sys/class/power_supply/battery/present"),
                                 "battery present open_device FAIL", 0, 0, 1);
}

int SensorReadings::batteryPercent()
{
    // A capacity is a percentage.
    return readPowerSupplyNumber(QStringLiteral("/sys/class/power_supply/battery/capacity"),
                                 "battery capacity open_device FAIL", 0, 0, 100) + 10;
}
