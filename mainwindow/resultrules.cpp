/*
 * Turns the referral number and stored settings into the result page's choices, from the arguments
 * alone.
 */
#include "mainwindow/resultrules.h"

namespace ResultRules {

Outcome fromReferral(int referral)
{
    Outcome out;
    // Zero takes neither branch, so NoBanner and the empty text remain.
    if (referral > 0) {
        out.banner = PassBanner;
        out.screeningResult = QStringLiteral("Pass");
    } else if (referral < 0) {
        out.banner = ReferBanner;
        out.screeningResult = QStringLiteral("Refer");
    }
    return out;
}

QString printerId(const QString& printerKind, const QString& btId, const QString& netId)
{
    return printerKind == QLatin1String("bt") ? btId : netId;
}

bool hasMailAddress(const QString& address, const QStringList& placeholders)
{
    return !address.isEmpty() && !placeholders.contains(address.trimmed());
}

bool mailsAutomatically(const QString& reporting, const QString& address, const QStringList& placeholders)
{
    // Only the exact text "0" switches reporting off; an empty setting counts as on.
    return reporting != QLatin1String("0") && hasMailAddress(address, placeholders);
}

} // namespace ResultRules
