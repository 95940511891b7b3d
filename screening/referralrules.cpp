// The Pass/Refer decision. Values and thresholds are compared in whole
// hundredths of a dioptre: the result texts carry two decimals, and integer
// comparisons keep the boundaries exact (single-precision subtraction does not).
#include "screening/referralrules.h"

#include <cmath>

namespace ReferralRules {

namespace {

// A result text as hundredths. Not a number reads as 0; "nan" takes part in no
// comparison; infinities compare beyond every threshold.
struct Hundredths
{
    bool nan = false;
    qint64 value = 0;
};

Hundredths hundredths(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    Hundredths h;
    if (!ok)
        return h;
    if (std::isnan(v)) {
        h.nan = true;
        return h;
    }
    const double limit = 1e12;
    h.value = std::llround(std::fmax(-limit, std::fmin(limit, v * 100.0)));
    return h;
}

bool atLeast(const Hundredths& a, qint64 bound) { return !a.nan && a.value >= bound; }
bool atMost(const Hundredths& a, qint64 bound) { return !a.nan && a.value <= bound; }

// Thresholds of one age band, in hundredths.
struct Band
{
    int d;
    int sHigh;
    int sLow;
    int cHigh;
    int cLow;
};

int decide(const Band& b, const Values& v)
{
    const Hundredths sl = hundredths(v.osSph);
    const Hundredths sr = hundredths(v.odSph);
    const Hundredths cl = hundredths(v.osCyl);
    const Hundredths cr = hundredths(v.odCyl);

    Hundredths diff;
    diff.nan = sl.nan || sr.nan;
    diff.value = sl.value - sr.value;
    if (atLeast(diff, b.d) || atMost(diff, -b.d))
        return kRefer;
    if (atLeast(sl, b.sHigh) || atMost(sl, b.sLow) || atLeast(sr, b.sHigh) || atMost(sr, b.sLow))
        return kRefer;
    if (atLeast(cl, b.cHigh) || atMost(cl, b.cLow) || atLeast(cr, b.cHigh) || atMost(cr, b.cLow))
        return kRefer;
    return kPass;
}

Band mattaBand(int months)
{
    if (months <= 12)
        return {125, 300, -200, 100, -100};
    if (months <= 36)
        return {125, 125, -200, 100, -100};
    if (months <= 72)
        return {125, 125, -100, 100, -100};
    return {125, 100, -100, 125, -125};
}

Band arnoldBand(int months)
{
    if (months <= 8)
        return {150, 300, -300, 200, -200};
    if (months <= 72)
        return {100, 250, -225, 200, -200};
    return {125, 200, -150, 150, -150};
}

const Band kArthur2 = {150, 350, -300, 250, -250};

} // namespace

int monthsOfAge(const QDate& birthday, const QDate& today)
{
    int months = 12 * (today.year() - birthday.year()) + (today.month() - birthday.month());
    const int birthDay = birthday.day();
    const int day = today.day();
    if (birthDay > day && birthDay - day > 14)
        months -= 1;
    else if (day >= birthDay && day - birthDay > 14)
        months += 1;
    return months;
}

int matta(int months, const Values& values)
{
    return decide(mattaBand(months), values);
}

int arnold(int months, const Values& values)
{
    return decide(arnoldBand(months), values);
}

int arthur2(const Values& values)
{
    return decide(kArthur2, values);
}

} // namespace ReferralRules
