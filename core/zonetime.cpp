#include "core/zonetime.h"

#include <cmath>

namespace ZoneTime {

QDateTime localTime(const QDateTime& systemTime, const QString& zone)
{
    bool ok = false;
    const float hours = zone.trimmed().toFloat(&ok);  // C locale: "." is the decimal point
    qint64 offset = 0;
    if (ok && std::isfinite(hours) && std::fabs(hours) <= 14.0f)
        offset = static_cast<qint64>(std::trunc(double(hours) * 3600.0));
    // The device clock carries no zone: the wall time is UTC plus the offset.
    QDateTime utc = systemTime.toUTC();
    utc = utc.addMSecs(-utc.time().msec());
    return utc.addSecs(offset);
}

} // namespace ZoneTime
