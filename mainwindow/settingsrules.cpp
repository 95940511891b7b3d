#include "mainwindow/settingsrules.h"

#include "core/gdata.h"

#include <QCoreApplication>

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks, or the lookup misses and the
// English source text comes back.
QString translated(const char* text)
{
    return QCoreApplication::translate("MainDialog", text);
}

struct ZoneName
{
    const char* zone;
    const char* text;
};

// The table holds source texts only; translating them here would fix the captions before a
// translator is installed.
const ZoneName kZones[] = {
    {"1", QT_TRANSLATE_NOOP("MainDialog", "UTC+01: European Central Time")},
    {"2", QT_TRANSLATE_NOOP("MainDialog", "UTC+02: Eastern European Time")},
    {"3", QT_TRANSLATE_NOOP("MainDialog", "UTC+03: Eastern African Time")},
    {"4", QT_TRANSLATE_NOOP("MainDialog", "UTC+04: Near East Time")},
    {"5", QT_TRANSLATE_NOOP("MainDialog", "UTC+05: Pakistan Lahore Time")},
    {"5.5", QT_TRANSLATE_NOOP("MainDialog", "UTC+5.5: Indian Standard Time")},
    {"6", QT_TRANSLATE_NOOP("MainDialog", "UTC+06: Bangladesh Standard Time")},
    {"7", QT_TRANSLATE_NOOP("MainDialog", "UTC+07: Vietnam Standard Time")},
    {"8", QT_TRANSLATE_NOOP("MainDialog", "UTC+08: China Standard Time")},
    {"9", QT_TRANSLATE_NOOP("MainDialog", "UTC+09: Japan Standard Time")},
    {"10", QT_TRANSLATE_NOOP("MainDialog", "UTC+10: Australia Eastern Time")},
    {"11", QT_TRANSLATE_NOOP("MainDialog", "UTC+11: Solomon Standard Time")},
    {"12", QT_TRANSLATE_NOOP("MainDialog", "UTC+12: New Zealand Standard Time")},
    {"-1", QT_TRANSLATE_NOOP("MainDialog", "UTC-01: Central African Time")},
    {"-2", QT_TRANSLATE_NOOP("MainDialog", "UTC-02: Noronha Standard Time")},
    {"-3", QT_TRANSLATE_NOOP("MainDialog", "UTC-03: Brazil Eastern Time")},
    {"-4", QT_TRANSLATE_NOOP("MainDialog", "UTC-04: Virgin Islands Time")},
    {"-5", QT_TRANSLATE_NOOP("MainDialog", "UTC-05: Eastern Standard Time")},
    {"-6", QT_TRANSLATE_NOOP("MainDialog", "UTC-06: Central Standard Time")},
    {"-7", QT_TRANSLATE_NOOP("MainDialog", "UTC-07: Mountain Standard Time")},
    {"-8", QT_TRANSLATE_NOOP("MainDialog", "UTC-08: Pacific Standard Time")},
    {"-9", QT_TRANSLATE_NOOP("MainDialog", "UTC-09: Alaska Standard Time")},
    {"-10", QT_TRANSLATE_NOOP("MainDialog", "UTC-10: Hawaii Standard Time")},
    {"-11", QT_TRANSLATE_NOOP("MainDialog", "UTC-11: Midway Islands Time")},
};

// Shown for "0" and for a zone text that has no row in the table, such as "08".
const char kUniversalTime[] = QT_TRANSLATE_NOOP("MainDialog", "UTC+00: Universal Coordinated Time");

} // namespace

namespace SettingsRules {

QString timeoutText(int minutes)
{
    // Values are matched exactly, not rounded: 15 shows as "Never", just as 0 does.
    switch (minutes) {
    case 1: return translated(QT_TRANSLATE_NOOP("MainDialog", "1 Minute"));
    case 5: return translated(QT_TRANSLATE_NOOP("MainDialog", "5 Minutes"));
    case 10: return translated(QT_TRANSLATE_NOOP("MainDialog", "10 Minutes"));
    case 30: return translated(QT_TRANSLATE_NOOP("MainDialog", "30 Minutes"));
    case 60: return translated(QT_TRANSLATE_NOOP("MainDialog", "1 Hour"));
    default: return translated(QT_TRANSLATE_NOOP("MainDialog", "Never"));
    }
}

QString zoneText(const QString& zone)
{
    // Compared as text, not as a number, so "5.5" finds its row and "5.50" does not.
    for (const ZoneName& z : kZones)
        if (zone == QLatin1String(z.zone))
            return translated(z.text);
    return translated(kUniversalTime);
}

Criterion criterion(int code)
{
    Criterion c;
    // The code is not the page position. The second value follows the Referral order in
    // mainpages.h: code 0 gives page 2, code 1 page 0 and code 2 page 1.
    switch (code) {
    case 0:
        c = {true, 2, translated(QT_TRANSLATE_NOOP("MainDialog", "Arnold")), QStringLiteral(":/png/history/1@2x.png")};
        break;
    case 1:
        c = {true, 0, translated(QT_TRANSLATE_NOOP("MainDialog", "Matta")), QStringLiteral(":/png/history/2@2x.png")};
        break;
    case 2:
        c = {true, 1, translated(QT_TRANSLATE_NOOP("MainDialog", "Arthur2")), QStringLiteral(":/png/history/3@2x.png")};
        break;
    default:
        // An unknown code sets the page alone, to the same one as code 2; the other members keep
        // their defaults, with no caption or image chosen here.
        c.subPage = 1;
        break;
    }
    return c;
}

int regionBox(int region)
{
    return (region >= 0 && region <= 2) ? region : -1;
}

int languageBox(const QString& setting)
{
    // The loop ends at Spanish, so a language placed after it in the enum would not be found until
    // this bound is moved.
    for (int l = English; l <= Spanish; ++l)
        if (setting == languageSetting(Language(l)))
            return l;
    return -1;
}

// languageBox compares settings with these exact texts, so after a change here a setting saved
// with the old text matches no box.
QString languageSetting(Language language)
{
    switch (language) {
    case Chinese: return QStringLiteral("Chinese");
    case Spanish: return QStringLiteral("Spanish");
    default: return QStringLiteral("English");
    }
}

QString languageLocale(Language language)
{
    switch (language) {
    case Chinese: return QStringLiteral("zh_CN");
    case Spanish: return QStringLiteral("es_ES");
    default: return QStringLiteral("en_US");
    }
}

// An entry other than "0" counts as on, as in ResultRules::mailsAutomatically, so the first tap on
// an empty entry switches the mail off.
QString toggledReportMail(const QString& entry)
{
    return entry == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
}

int steppedPitchOffset(int degrees, int delta)
{
    return GData::clampPitchOffset(qint64(degrees) + delta);
}

int steppedDistanceOffset(int millimetres, int delta)
{
    return GData::clampDistanceOffset(qint64(millimetres) + delta);
}

QString checkBoxImage(bool on)
{
    return on ? QStringLiteral(":/pic/checkon.jpg") : QStringLiteral(":/pic/checkoff.jpg");
}

QString shownMailAddress(const QString& stored)
{
    if (stored.isEmpty() || stored == QLatin1String("Please Input Email"))
        return QCoreApplication::translate("MainDialog", "Please Input Email");
    return stored;
}

} // namespace SettingsRules
