#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The checks of the Camera button on the data-entry page, in their order.
namespace EntryCheck {

enum Failure {
    Passed,
    EmptyName,        // empty, or still the field's placeholder
    SeparatorInName,  // a character that would split the history record
    ClockNotSynced,
    InvalidBirthday
};

struct Result
{
    Failure failure = Passed;
    QString name;      // the child's name to keep ("" when refused)
    QDate birthday;    // parsed from the date text (invalid when it is not a date or is after today)
    bool birthdayRead = false;  // the date text was looked at
};

// nameText and dateText as the fields hold them; placeholders are the texts
// the name field shows while nothing was typed (in any language); today is
// the date the device shows.
Result check(const QString& nameText, const QStringList& placeholders, bool clockSynced, const QString& dateText,
             const QDate& today);

// The birthday of a date text "yyyy-MM-dd": invalid when the text is no date
// or the day is after today.
QDate birthdayFrom(const QString& dateText, const QDate& today);

// ",", "|", CR, LF or NUL: the record's separators and line ends.
bool hasRecordSeparator(const QString& text);

} // namespace EntryCheck
