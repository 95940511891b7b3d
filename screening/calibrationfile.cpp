/*
 * Turns one line of text into two sensor offsets and back. Reading cuts the bytes at the first
 * NUL, splits them at commas and clamps both numbers with the two static functions. Writing stores
 * the numbers as given, so the limits take effect on reading.
 */
#include "screening/calibrationfile.h"

#include "core/durablefile.h"

#include <QDebug>
#include <QFile>
#include <QStringList>

namespace {

constexpr qint64 kMaxDistanceOffset = 10000;
constexpr qint64 kMaxPitchOffset = 180;

// A decimal number of any size; 0 when the text is not one.
qint64 number(const QString& text)
{
    return text.trimmed().toLongLong();
}

} // namespace

CalibrationFile::CalibrationFile(QString path)
    : m_path(std::move(path))
{
}

int CalibrationFile::clampDistance(qint64 millimetres)
{
    // The bound is applied in 64 bits before the narrowing to int: 3000000000 becomes 10000
    // instead of wrapping.
    return int(qBound(-kMaxDistanceOffset, millimetres, kMaxDistanceOffset));
}

int CalibrationFile::clampPitch(qint64 degrees)
{
    return int(qBound(-kMaxPitchOffset, degrees, kMaxPitchOffset));
}

bool CalibrationFile::read(Offsets& offsets) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "Unable to open calibration file for reading:" << m_path;
        offsets.distance = 0;
        offsets.pitch = 0;
        return false;
    }
    QByteArray bytes = file.readAll().trimmed();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = QString::fromUtf8(bytes);
    // Empty parts count: "500," has two parts and gives a pitch of 0, while "500" alone is
    // refused.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 2) {
        qWarning() << "Invalid calibration file format:" << text;
        return false;
    }
    offsets.distance = clampDistance(number(parts.at(0)));
    offsets.pitch = clampPitch(number(parts.at(1)));
    return true;
}

bool CalibrationFile::write(const Offsets& offsets) const
{
    const QByteArray text =
        QByteArray::number(offsets.distance) + ',' + QByteArray::number(offsets.pitch) + '\n';
    if (!DurableFile::write(m_path, text)) {
        qWarning() << "Unable to open calibration file for writing:" << m_path;
        return false;
    }
    return true;
}
