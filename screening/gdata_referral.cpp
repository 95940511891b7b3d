// The Pass/Refer decision of the hub's child and result texts.
#include "core/gdata.h"

#include "screening/referralrules.h"

namespace {

ReferralRules::Values valuesOf(const GData& d)
{
    return {d.m_strOsSph, d.m_strOdSph, d.m_strOsCyl, d.m_strOdCyl};
}

} // namespace

int GData::getMonthofAge()
{
    // The date as the device shows it: the clock plus the configured zone.
    return getMonthofAge(getLocalTime().date());
}

int GData::getMonthofAge(const QDate& today)
{
    return ReferralRules::monthsOfAge(m_dateBirthday, today);
}

int GData::calculateReferral()
{
    switch (m_nReferral) {
    case ReferralMatta: return calculateMatta();
    case ReferralArnold: return calculateArnold();
    // Any other setting falls back to the one set of thresholds that does not depend on age.
    default: return calculateArthur2();
    }
}

int GData::calculateMatta()
{
    return ReferralRules::matta(getMonthofAge(), valuesOf(*this));
}

int GData::calculateArnold()
{
    return ReferralRules::arnold(getMonthofAge(), valuesOf(*this));
}

int GData::calculateArthur2()
{
    return ReferralRules::arthur2(valuesOf(*this));
}
