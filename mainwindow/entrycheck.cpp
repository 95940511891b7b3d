/*
 * Checks run in a fixed order and stop at the first failure, so the fields a later check would
 * fill keep their defaults.
 */
#include "mainwindow/entrycheck.h"

namespace EntryCheck {

bool hasRecordSeparator(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || c.unicode() == 0)
            return true;
    }
    return false;
}

QDate birthdayFrom(const QString& dateText, const QDate& today)
{
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    // Today itself passes: with today 2024-05-10, "2024-05-11" gives an invalid QDate.
    return date.isValid() && date <= today ? date : QDate();
}

Result check(const QString& nameText, const QStringList& placeholders, bool clockSynced, const QString& dateText,
             const QDate& today)
{
    Result r;
    // Spaces alone count as empty, and a line end after the name is dropped before the separator
    // test.
    const QString name = nameText.trimmed();
    if (name.isEmpty() || placeholders.contains(name)) {
        r.failure = EmptyName;
        return r;
    }
    if (hasRecordSeparator(name)) {
        r.failure = SeparatorInName;
        return r;
    }
    // Set before the clock check, so ClockNotSynced and InvalidBirthday results still carry the
    // name.
    r.name = name;
    if (!clockSynced) {
        r.failure = ClockNotSynced;
        return r;
    }
    r.birthdayRead = true;
    r.birthday = birthdayFrom(dateText, today);
    if (!r.birthday.isValid())
        r.failure = InvalidBirthday;
    return r;
}

} // namespace EntryCheck
