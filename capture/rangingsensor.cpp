/*
 * Brings up the time-of-flight sensor and turns its measurements into centimetres. distance runs
 * init while ready is false, then polls for data and counts the calls that found none. The 21st
 * miss in a row closes the bus and clears ready, so the next call begins with init again. The flag
 * belongs to the caller and the count to the object, so both must be kept between calls.
 */
#include "capture/rangingsensor.h"

#include "capture/rangingkit.h"
#include "core/devicepath.h"
#include "core/processrun.h"

#include <QDebug>
#include <QThread>

namespace {

// Attempts of the boot wait; each waits 200 ms.
constexpr int kBootAttempts = 10;
// Result of init when the chip never reported booted.
constexpr int kBootTimedOut = 1;
constexpr int kDataReadyTries = 4;
constexpr int kMissesBeforeReinit = 20;

} // namespace

int RangingSensor::init(uint16_t dev, int bus, uint8_t address)
{
    // The kernel's own driver for the sensor must not hold the chip.
    ProcessRun::run(QStringLiteral("sed"),
                    {QStringLiteral("-i"), QStringLiteral("/modprobe vl53l1/d"),
                     DevicePath::path(QStringLiteral("/root/appstart.sh"))},
                    10000);
    // The sed call removes the load line from the start script; this unloads a driver already
    // running. Neither result is checked.
    ProcessRun::run(QStringLiteral("rmmod"), {QStringLiteral("vl53l1")}, 10000);

    qDebug("I2C Bus number is %d", bus);
    if (VL53L1X_UltraLite_Linux_I2C_Init(dev, bus, address) < 0)
        return -1;

    uint16_t id = 0;
    VL53L1_RdWord(dev, kRangingModelIdRegister, &id);
    qDebug("VL53L1X: %X", unsigned(id));

    uint8_t booted = 0;
    // The state is checked before each wait and the tenth failure returns at once, so there are at
    // most nine waits, 1.8 seconds.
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
    // The period between measurements must not be shorter than the timing budget above; raise both
    // together.
    status += VL53L1X_SetInterMeasurementInMs(dev, 100);
    status += VL53L1X_StartRanging(dev);
    return status;
}

int RangingSensor::distance(uint16_t dev, std::atomic<bool>& ready, const std::atomic<int>& offset)
{
    if (!ready) {
        const int r = init(dev, 0, 0x29);
        qDebug("RangingSensor init ret: %d", r);
        if (r != 0)
            return 200;
        ready = true;
    }

    uint8_t dataReady = 0;
    // Four polls with 50 ms after each span 200 ms, two measurement periods.
    for (int i = 0; i < kDataReadyTries; ++i) {
        VL53L1X_CheckForDataReady(dev, &dataReady);
        if (dataReady)
            break;
        QThread::msleep(50);
    }
    if (!dataReady) {
        ++m_misses;
        qDebug("VL53L1X data not ready: %d", int(m_misses));
        if (m_misses > kMissesBeforeReinit) {
            VL53L1X_UltraLite_Linux_I2C_Deinit();
            ready = false;
            qDebug("Reinit I2C...");
        }
        return 200;
    }

    m_misses = 0;
    RangingKitResult result{};
    VL53L1X_GetResult(dev, &result);
    qDebug("Status = %2d, dist = %5d, Ambient = %02d, Signal = %02d, #ofSpads = %5d", int(result.status),
           int(result.distanceMm), int(result.ambientRate), int(result.signalRate), int(result.spads));
    // A reading of 1000 mm with offset 0 gives 875, then (875 + 5) / 10 = 88 cm; the 5 rounds to
    // the nearest centimetre. An invalid range takes 1875 instead and gives 188 cm.
    const int d = result.status != 0 ? 1875 : int(result.distanceMm) - 125;
    const int distance = (d + offset + 5) / 10;
    qDebug("result: %d", distance);
    // Arms the sensor for its next result, so the next data-ready check does not report this one
    // again.
    VL53L1X_ClearInterrupt(dev);
    return distance;
}
