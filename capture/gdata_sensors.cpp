// The hub's aiming sensors, infrared flash, screen power and power readings.
#include "core/gdata.h"

#include "capture/rangingkit.h"
#include "capture/sensors_devices.h"
#include "capture/sensors_pitchfilter.h"
#include "core/devicepath.h"
#include "core/processrun.h"

#include <QDebug>
#include <QFile>
#include <QThread>

namespace {

// Attempts of the boot wait; each waits 200 ms.
constexpr int kBootAttempts = 10;
// Result of initRangingSensor when the chip never reported booted.
constexpr int kBootTimedOut = 1;
constexpr int kDataReadyTries = 4;
constexpr int kMissesBeforeReinit = 20;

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

void switchFlash(const char (&bytes)[4])
{
    if (!flashDeviceWrite(bytes))
        qDebug("FLUSH open_device FAIL");
}

} // namespace

PitchFilter& hubPitchFilter()
{
    static PitchFilter filter;
    return filter;
}

int GData::getDOF()
{
    std::unique_ptr<IMotionSensor> sensor = createMotionSensor();
    if (!sensor->open()) {
        qDebug("qmi8658 open_device FAIL");
        return -1;
    }
    MotionSample sample;
    const bool read = sensor->read(sample);
    sensor->close();
    if (!read) {
        // A lost reading must not look like a level device: the filter is left alone.
        qDebug("qmi8658 read FAIL");
        return -1;
    }
    const float angle = hubPitchFilter().update(sample);
    return int(angle) + m_nPitchOffset;
}

int GData::initRangingSensor(int bus, unsigned char address)
{
    // The kernel's own driver for the sensor must not hold the chip.
    ProcessRun::run(QStringLiteral("sed"),
                    {QStringLiteral("-i"), QStringLiteral("/modprobe vl53l1/d"),
                     DevicePath::path(QStringLiteral("/root/appstart.sh"))},
                    10000);
    ProcessRun::run(QStringLiteral("rmmod"), {QStringLiteral("vl53l1")}, 10000);

    qDebug("I2C Bus number is %d", bus);
    const uint16_t dev = uint16_t(m_nRangingDev.load());
    if (VL53L1X_UltraLite_Linux_I2C_Init(dev, bus, address) < 0)
        return -1;

    uint16_t id = 0;
    VL53L1_RdWord(dev, kRangingModelIdRegister, &id);
    qDebug("VL53L1X: %X", unsigned(id));

    uint8_t booted = 0;
    for (int attempt = 0;; ++attempt) {
        VL53L1X_BootState(dev, &booted);
        if (booted)
            break;
        if (attempt + 1 >= kBootAttempts) {
            qDebug("Chip did not boot");
            return kBootTimedOut;
        }
        VL53L1_WaitMs(dev, 200);
    }
    qDebug("Chip booted");

    int status = VL53L1X_SensorInit(dev);
    status += VL53L1X_SetDistanceMode(dev, 1);
    status += VL53L1X_SetTimingBudgetInMs(dev, 100);
    status += VL53L1X_SetInterMeasurementInMs(dev, 100);
    status += VL53L1X_StartRanging(dev);
    return status;
}

int GData::getDistance()
{
    static unsigned char errorCount = 0;
    if (!m_bRangingReady) {
        const int r = initRangingSensor(0, 0x29);
        qDebug("RangingSensor init ret: %d", r);
        if (r != 0)
            return 200;
        m_bRangingReady = true;
    }
    const uint16_t dev = uint16_t(m_nRangingDev.load());

    uint8_t ready = 0;
    for (int i = 0; i < kDataReadyTries; ++i) {
        VL53L1X_CheckForDataReady(dev, &ready);
        if (ready)
            break;
        QThread::msleep(50);
    }
    if (!ready) {
        ++errorCount;
        qDebug("VL53L1X data not ready: %d", int(errorCount));
        if (errorCount > kMissesBeforeReinit) {
            VL53L1X_UltraLite_Linux_I2C_Deinit();
            m_bRangingReady = false;
            qDebug("Reinit I2C...");
        }
        return 200;
    }

    errorCount = 0;
    RangingKitResult result{};
    VL53L1X_GetResult(dev, &result);
    qDebug("Status = %2d, dist = %5d, Ambient = %02d, Signal = %02d, #ofSpads = %5d", int(result.status),
           int(result.distanceMm), int(result.ambientRate), int(result.signalRate), int(result.spads));
    const int d = result.status != 0 ? 1875 : int(result.distanceMm) - 125;
    const int distance = (d + m_nDistanceOffset + 5) / 10;
    qDebug("result: %d", distance);
    VL53L1X_ClearInterrupt(dev);
    return distance;
}

void GData::FlashOn()
{
    switchFlash({'0', '2', '2', '\0'});
}

void GData::FlashOff()
{
    switchFlash({'0', '0', '0', '\0'});
}

int GData::screenOff()
{
    int result = -1;
    if (!displayDeviceRequest(15, {0, 0, 0, 0}, &result))
        return -1;
    m_bScreenOn = 0;
    return result;
}

int GData::screenOn()
{
    int result = -1;
    if (!displayDeviceRequest(15, {0, 1, 0, 0}, &result))
        return -1;
    m_bScreenOn = 1;
    return result;
}

int GData::getUSBPresentState()
{
    return readPowerSupplyNumber(QStringLiteral("/sys/class/power_supply/usb/present"),
                                 "usb present open_device FAIL", 0, 0, 1);
}

int GData::getBatteryPresentState()
{
    return readPowerSupplyNumber(QStringLiteral("/sys/class/power_supply/battery/present"),
                                 "battery present open_device FAIL", 0, 0, 1);
}

int GData::getBatteryPercent()
{
    // A capacity is a percentage.
    return readPowerSupplyNumber(QStringLiteral("/sys/class/power_supply/battery/capacity"),
                                 "battery capacity open_device FAIL", 0, 0, 100) + 10;
}
