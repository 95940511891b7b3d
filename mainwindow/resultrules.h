#pragma once

#include <QString>
#include <QStringList>

// Decisions of the result page: the banner, which printer ID counts and
// whether a result mail goes out.
namespace ResultRules {

enum Banner { NoBanner, PassBanner, ReferBanner };

struct Outcome
{
    Banner banner = NoBanner;
    QString screeningResult;  // "Pass", "Refer" or empty
};

// From the referral decision: above 0 Pass, below 0 Refer, 0 neither.
Outcome fromReferral(int referral);

// The printer ID the chosen printer kind needs ("bt": the Bluetooth one).
QString printerId(const QString& printerKind, const QString& btId, const QString& netId);

// A mail address that was typed: not empty and not the field's placeholder
// (placeholders: its texts in any language).
bool hasMailAddress(const QString& address, const QStringList& placeholders);

// The automatic mail after a result: reporting switched on and an address set.
bool mailsAutomatically(const QString& reporting, const QString& address, const QStringList& placeholders);

} // namespace ResultRules
