/*
 * Keeps the sensor's distance and pitch offsets in one text file, as "distance,pitch" on a single
 * line. Reading clamps both numbers to their ranges, while writing stores them as given.
 */
#include "core/gdata.h"

#include "core/devicepath.h"
#include "core/durablefile.h"

#include <QDebug>
#include <QFile>

namespace {

constexpr qint64 kMaxDistanceOffset = 10000;
constexpr qint64 kMaxPitchOffset = 180;

QString calibrationPath()
{
    return DevicePath::appDir() + QStringLiteral("/CAMCFG/sensor_calibration.txt");
}

// A decimal number of any size; 0 when the text is not one.
qint64 number(const QString& text)
{
    return text.trimmed().toLongLong();
}

} // namespace

int GData::clampDistanceOffset(qint64 millimetres)
{
    // Clamped in 64 bits before narrowing: 5000000000 becomes 10000 instead of wrapping in the
    // int.
    return int(qBound(-kMaxDistanceOffset, millimetres, kMaxDistanceOffset));
}

int GData::clampPitchOffset(qint64 degrees)
{
    return int(qBound(-kMaxPitchOffset, degrees, kMaxPitchOffset));
}

bool GData::getSensorCalibrationData(sensor_calibrate_data_t& data)
{
    QFile file(calibrationPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "Unable to open calibration file for reading:" << calibrationPath();
        // A file that cannot be opened zeroes both offsets, but a malformed one leaves data as it
        // was, so the return value tells whether the file was used.
        data.distance = 0;
        data.pitch = 0;
        return false;
    }
    QByteArray bytes = file.readAll().trimmed();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = QString::fromUtf8(bytes);
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // "12," still has two parts, and its empty second one reads as 0; "12" alone is refused.
    if (parts.size() != 2) {
        qWarning() << "Invalid calibration file format:" << text;
        return false;
    }
    data.distance = clampDistanceOffset(number(parts.at(0)));
    data.pitch = clampPitchOffset(number(parts.at(1)));
    return true;
}

bool GData::setSensorCalibrationData(sensor_calibrate_data_t data)
{
    const QByteArray text = QByteArray::number(data.distance) + ',' + QByteArray::number(data.pitch) + '\n';
    if (!DurableFile::write(calibrationPath(), text)) {
        qWarning() << "Unable to open calibration file for writing:" << calibrationPath();
        return false;
    }
    return true;
}

bool GData::backupSensorCalibrationData()
{
    sensor_calibrate_data_t data;
    data.distance = m_nDistanceOffset;
    data.pitch = m_nPitchOffset;
    return setSensorCalibrationData(data);
}
