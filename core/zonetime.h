#pragma once

#include <QDateTime>
#include <QString>

namespace ZoneTime {

// The device's wall time for a system time and the settings' zone text
// (hours east of UTC, "." as decimal point, at most 14); whole seconds.
QDateTime localTime(const QDateTime& systemTime, const QString& zone);

} // namespace ZoneTime
