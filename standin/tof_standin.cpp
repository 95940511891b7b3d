// Simulated time-of-flight sensor on "/dev/i2c-<bus>". Script
// "standin/i2c-<bus>.script":
//   absent            the bus cannot be opened
//   model 0xEACC      the identification register (default 0xEACC)
//   boot N            booted from the N-th boot-state query on (default 1; 0 never)
//   init-status S     status code of the sensor initialisation (default 0)
//   range S MM        a measurement: data ready, range status S, distance MM
//   notready          one data-ready check that finds nothing
// "range" and "notready" lines are used from the front; a used line is removed
// while others follow. Without a script the sensor measures a child who comes
// closer: 1.4 m when the readings begin (or resume after a pause of a second),
// about 97 cm from three seconds on, swaying a little; a measurement is ready
// 100 ms after each cleared one. The kit's calls are recorded by name in
// "standin/i2c-<bus>.log", the per-measurement ones only while a script runs.
// The calls are the kit's own (capture/rangingkit.h), so the hub makes the
// same calls in the same order as against the board's kit.
#include "capture/rangingkit.h"
#include "standin/motion_script.h"

#include <QDateTime>
#include <QThread>

#include <cmath>

namespace {

class SimulatedRangingKit
{
public:
    int i2cInit(uint16_t, int bus, uint8_t address)
    {
        if (m_open)
            i2cDeinit();
        m_bus = bus;
        log(QStringLiteral("VL53L1X_UltraLite_Linux_I2C_Init bus %1 address 0x%2")
                .arg(bus)
                .arg(address, 2, 16, QLatin1Char('0')));
        bool scripted = false;
        const QStringList lines = SensorScript::lines(scriptPath(), &scripted);
        m_scripted = scripted;
        if (lines.contains(QLatin1String("absent")) || address != 0x29)
            return -1;
        m_model = 0xEACC;
        m_bootAfter = 1;
        m_initStatus = 0;
        for (const QString& line : lines) {
            const QStringList v = line.split(QLatin1Char(' '));
            if (v.size() == 2 && v[0] == QLatin1String("model"))
                m_model = uint16_t(v[1].toUInt(nullptr, 0));
            else if (v.size() == 2 && v[0] == QLatin1String("boot"))
                m_bootAfter = v[1].toInt();
            else if (v.size() == 2 && v[0] == QLatin1String("init-status"))
                m_initStatus = v[1].toInt();
        }
        m_bootQueries = 0;
        m_ranging = false;
        m_open = true;
        m_lastClear = QDateTime::currentMSecsSinceEpoch();
        return 0;
    }

    int i2cDeinit()
    {
        log(QStringLiteral("VL53L1X_UltraLite_Linux_I2C_Deinit"));
        m_open = false;
        m_ranging = false;
        return 0;
    }

    int readWord(uint16_t, uint16_t index, uint16_t* value)
    {
        if (!m_open)
            return -1;
        log(QStringLiteral("VL53L1_RdWord 0x%1").arg(index, 4, 16, QLatin1Char('0')));
        *value = index == kRangingModelIdRegister ? m_model : 0;
        return 0;
    }

    int bootState(uint16_t, uint8_t* booted)
    {
        if (!m_open)
            return -1;
        log(QStringLiteral("VL53L1X_BootState"));
        ++m_bootQueries;
        *booted = (m_bootAfter > 0 && m_bootQueries >= m_bootAfter) ? 1 : 0;
        return 0;
    }

    int waitMs(uint16_t, int ms)
    {
        log(QStringLiteral("VL53L1_WaitMs %1").arg(ms));
        QThread::msleep(ulong(ms));
        return 0;
    }

    int sensorInit(uint16_t) { return configure(QStringLiteral("VL53L1X_SensorInit"), m_initStatus); }
    int setDistanceMode(uint16_t, uint16_t mode)
    {
        return configure(QStringLiteral("VL53L1X_SetDistanceMode %1").arg(mode), mode == 1 || mode == 2 ? 0 : 1);
    }
    int setTimingBudgetInMs(uint16_t, uint16_t ms)
    {
        return configure(QStringLiteral("VL53L1X_SetTimingBudgetInMs %1").arg(ms), 0);
    }
    int setInterMeasurementInMs(uint16_t, uint32_t ms)
    {
        return configure(QStringLiteral("VL53L1X_SetInterMeasurementInMs %1").arg(ms), 0);
    }
    int startRanging(uint16_t)
    {
        const int status = configure(QStringLiteral("VL53L1X_StartRanging"), 0);
        m_ranging = m_open;
        return status;
    }

    int checkForDataReady(uint16_t, uint8_t* ready)
    {
        *ready = 0;
        if (!m_open || !m_ranging)
            return -1;
        logMeasurement(QStringLiteral("VL53L1X_CheckForDataReady"));
        if (!m_scripted) {
            *ready = QDateTime::currentMSecsSinceEpoch() - m_lastClear >= 100 ? 1 : 0;
            return 0;
        }
        bool exists = false;
        const QStringList lines = SensorScript::lines(scriptPath(), &exists);
        const int i = firstMeasurement(lines);
        if (i < 0)
            return 0;
        if (lines[i] == QLatin1String("notready")) {
            if (nextMeasurement(lines, i) >= 0)
                SensorScript::removeLine(scriptPath(), lines, i);
            return 0;
        }
        *ready = 1;
        return 0;
    }

    int getResult(uint16_t, RangingKitResult* result)
    {
        *result = RangingKitResult{};
        if (!m_open || !m_ranging)
            return -1;
        logMeasurement(QStringLiteral("VL53L1X_GetResult"));
        if (!m_scripted) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (now - m_lastRead > 1000)
                m_approachStart = now;
            m_lastRead = now;
            const double t = double(now - m_approachStart) / 1000.0;
            const double sway = std::sin(2.0 * M_PI * t / 4.0);
            const double mm = t < 3.0 ? 1400.0 - 305.0 * t / 3.0 + 30.0 * sway : 1095.0 + 10.0 * sway;
            result->distanceMm = uint16_t(std::lround(mm));
            result->ambientRate = 12;
            result->signalRate = 4000;
            result->spads = 180;
            return 0;
        }
        bool exists = false;
        const QStringList lines = SensorScript::lines(scriptPath(), &exists);
        const int i = firstMeasurement(lines);
        if (i < 0 || !lines[i].startsWith(QLatin1String("range ")))
            return -1;
        const QStringList v = lines[i].split(QLatin1Char(' '));
        result->status = uint8_t(v.value(1).toUInt());
        result->distanceMm = uint16_t(v.value(2).toUInt());
        result->ambientRate = 10;
        result->signalRate = 3500;
        result->spads = 160;
        return 0;
    }

    int clearInterrupt(uint16_t)
    {
        if (!m_open)
            return -1;
        logMeasurement(QStringLiteral("VL53L1X_ClearInterrupt"));
        m_lastClear = QDateTime::currentMSecsSinceEpoch();
        if (m_scripted) {
            bool exists = false;
            const QStringList lines = SensorScript::lines(scriptPath(), &exists);
            const int i = firstMeasurement(lines);
            if (i >= 0 && lines[i].startsWith(QLatin1String("range ")) && nextMeasurement(lines, i) >= 0)
                SensorScript::removeLine(scriptPath(), lines, i);
        }
        return 0;
    }

private:
    QString scriptPath() const { return SensorScript::path(QStringLiteral("i2c-%1.script").arg(m_bus)); }

    void log(const QString& line) const { SensorScript::record(QStringLiteral("i2c-%1.log").arg(m_bus), line); }
    // The free-running sensor of a desktop run measures ten times a second:
    // its readings are not recorded.
    void logMeasurement(const QString& line) const
    {
        if (m_scripted)
            log(line);
    }

    // Common path of the setup calls: -1 and no log entry while the bus is closed, otherwise the
    // call is logged and the given status returned.
    int configure(const QString& what, int status)
    {
        if (!m_open)
            return -1;
        log(what);
        return status;
    }

    static bool isMeasurement(const QString& line)
    {
        return line == QLatin1String("notready") || line.startsWith(QLatin1String("range "));
    }
    static int firstMeasurement(const QStringList& lines) { return nextMeasurement(lines, -1); }
    // Index of the first measurement line behind after, or -1. Starting from -1 searches the whole
    // script.
    static int nextMeasurement(const QStringList& lines, int after)
    {
        for (int i = after + 1; i < lines.size(); ++i) {
            if (isMeasurement(lines[i]))
                return i;
        }
        return -1;
    }

    bool m_open = false;
    bool m_ranging = false;
    // Not reset by i2cInit: closing and opening again within a second of the last reading
    // continues the approach where it was.
    qint64 m_lastRead = 0;
    qint64 m_approachStart = 0;
    bool m_scripted = false;
    int m_bus = 0;
    uint16_t m_model = 0xEACC;
    int m_bootAfter = 1;
    int m_bootQueries = 0;
    int m_initStatus = 0;
    qint64 m_lastClear = 0;
};

SimulatedRangingKit& kit()
{
    static SimulatedRangingKit simulated;
    return simulated;
}

} // namespace

extern "C" {

int VL53L1X_UltraLite_Linux_I2C_Init(uint16_t dev, int bus, uint8_t address)
{
    return kit().i2cInit(dev, bus, address);
}

int VL53L1X_UltraLite_Linux_I2C_Deinit()
{
    return kit().i2cDeinit();
}

int8_t VL53L1_RdWord(uint16_t dev, uint16_t index, uint16_t* value)
{
    return int8_t(kit().readWord(dev, index, value));
}

int8_t VL53L1_WaitMs(uint16_t dev, int32_t ms)
{
    return int8_t(kit().waitMs(dev, ms));
}

int8_t VL53L1X_BootState(uint16_t dev, uint8_t* booted)
{
    return int8_t(kit().bootState(dev, booted));
}

int8_t VL53L1X_SensorInit(uint16_t dev)
{
    return int8_t(kit().sensorInit(dev));
}

int8_t VL53L1X_SetDistanceMode(uint16_t dev, uint16_t mode)
{
    return int8_t(kit().setDistanceMode(dev, mode));
}

int8_t VL53L1X_SetTimingBudgetInMs(uint16_t dev, uint16_t ms)
{
    return int8_t(kit().setTimingBudgetInMs(dev, ms));
}

int8_t VL53L1X_SetInterMeasurementInMs(uint16_t dev, uint32_t ms)
{
    return int8_t(kit().setInterMeasurementInMs(dev, ms));
}

int8_t VL53L1X_StartRanging(uint16_t dev)
{
    return int8_t(kit().startRanging(dev));
}

int8_t VL53L1X_CheckForDataReady(uint16_t dev, uint8_t* ready)
{
    return int8_t(kit().checkForDataReady(dev, ready));
}

int8_t VL53L1X_GetResult(uint16_t dev, RangingKitResult* result)
{
    return int8_t(kit().getResult(dev, result));
}

int8_t VL53L1X_ClearInterrupt(uint16_t dev)
{
    return int8_t(kit().clearInterrupt(dev));
}

} // extern "C"
