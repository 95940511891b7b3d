// Simulated motion sensor. Script "standin/qmi8658.script", one reading a line:
//   ax ay az gx gy gz interval   seven numbers (accelerations in mg, rates, ms)
//   fail                         the read request fails
//   absent                       the device cannot be opened (this time)
//   sway                         a slow sway of +-8 degrees over 6 s
// Without a script the device is held by a hand that steadies: it sways by up
// to 8 degrees when the readings begin (or resume after a pause of a second)
// and stays within about a degree of level from three seconds on.
#include "capture/sensors_devices.h"
#include "standin/motion_script.h"

#include <QDateTime>

#include <atomic>
#include <cmath>

namespace {

MotionSample tiltSample(double degrees)
{
    const double tilt = degrees * M_PI / 180.0;
    MotionSample s;
    s.accY = int16_t(std::lround(-1000.0 * std::sin(tilt)));
    s.accZ = int16_t(std::lround(1000.0 * std::cos(tilt)));
    s.intervalMs = 50;
    return s;
}

MotionSample swaySample()
{
    const double t = double(QDateTime::currentMSecsSinceEpoch() % 6000) / 6000.0;
    return tiltSample(8.0 * std::sin(2.0 * M_PI * t));
}

MotionSample steadyingSample()
{
    static std::atomic<qint64> last{0};
    static std::atomic<qint64> start{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - last.exchange(now) > 1000)
        start = now;
    const double t = double(now - start) / 1000.0;
    const double amplitude = t < 3.0 ? 8.0 - 7.0 * t / 3.0 : 1.0;
    return tiltSample(amplitude * std::sin(2.0 * M_PI * t / 2.0));
}

class SimulatedMotionSensor : public IMotionSensor
{
public:
    bool open() override
    {
        m_path = SensorScript::path(QStringLiteral("qmi8658.script"));
        m_lines = SensorScript::lines(m_path, &m_scripted);
        if (m_scripted && !m_lines.isEmpty() && m_lines.first() == QLatin1String("absent")) {
            if (m_lines.size() > 1)
                SensorScript::removeLine(m_path, m_lines, 0);
            return false;
        }
        return true;
    }

    bool read(MotionSample& sample) override
    {
        if (!m_scripted || m_lines.isEmpty()) {
            sample = steadyingSample();
            return true;
        }
        const QString line = m_lines.first();
        if (m_lines.size() > 1)
            SensorScript::removeLine(m_path, m_lines, 0);
        if (line == QLatin1String("fail"))
            return false;
        if (line == QLatin1String("sway")) {
            sample = swaySample();
            return true;
        }
        const QStringList v = line.split(QLatin1Char(' '));
        if (v.size() != 7)
            return false;
        sample.accX = int16_t(v[0].toInt());
        sample.accY = int16_t(v[1].toInt());
        sample.accZ = int16_t(v[2].toInt());
        sample.gyroX = int16_t(v[3].toInt());
        sample.gyroY = int16_t(v[4].toInt());
        sample.gyroZ = int16_t(v[5].toInt());
        sample.intervalMs = uint16_t(v[6].toUInt());
        return true;
    }

    void close() override {}

private:
    QString m_path;
    QStringList m_lines;
    bool m_scripted = false;
};

} // namespace

std::unique_ptr<IMotionSensor> createMotionSensor()
{
    return std::make_unique<SimulatedMotionSensor>();
}
