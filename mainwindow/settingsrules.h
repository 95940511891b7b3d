#pragma once

#include <QString>

// What the settings pages show and store, as values in and values out.
namespace SettingsRules {

// Idle time-out text for minutes (1, 5, 10, 30, 60; anything else "Never"), translated.
QString timeoutText(int minutes);

// Name of a zone text ("5.5", "-3"), compared as a whole string; unknown
// texts name UTC itself. Translated.
QString zoneText(const QString& zone);

// How a referral criterion code shows: the sub-page of the referral stack,
// the status-row label (translated) and its number image. known is false for
// codes other than 0, 1 and 2: they open the Arthur2 page and leave the
// status row as it is.
struct Criterion
{
    bool known = false;
    int subPage = 0;
    QString label;
    QString image;
};
Criterion criterion(int code);

// The region box switched on for a region code (0 America, 1 India, 2 China);
// -1: all three off.
int regionBox(int region);

// Languages of the language boxes, in box order.
enum Language { English = 0, Chinese = 1, Spanish = 2 };
// The box switched on for a settings value; -1 leaves the boxes as they are.
int languageBox(const QString& setting);
// Settings value and translation locale of a language.
QString languageSetting(Language language);
QString languageLocale(Language language);

// The report-mail entry after a tap on its box: "0" becomes "1", anything else "0".
QString toggledReportMail(const QString& entry);

// What the report-mail field shows for the stored address: the translated
// placeholder when none was typed (empty, or the stored default placeholder).
QString shownMailAddress(const QString& stored);
// A calibration offset after one tap on its + or - button (delta 1 or -1),
// held to the range the offsets are read back in at the next start.
int steppedPitchOffset(int degrees, int delta);
int steppedDistanceOffset(int millimetres, int delta);

// The check-box images.
QString checkBoxImage(bool on);

} // namespace SettingsRules
