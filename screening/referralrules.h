#pragma once

#include <QDate>
#include <QString>

// The Pass/Refer decision of the three criteria: -1 refers, 1 passes.
namespace ReferralRules {

constexpr int kRefer = -1;
constexpr int kPass = 1;

// The result texts the decision reads.
struct Values
{
    QString osSph;
    QString odSph;
    QString osCyl;
    QString odCyl;
};

// Age in whole months on `today`: a part of a month over 14 days counts as
// a month.
int monthsOfAge(const QDate& birthday, const QDate& today);

int matta(int months, const Values& values);
int arnold(int months, const Values& values);
int arthur2(const Values& values);

} // namespace ReferralRules
