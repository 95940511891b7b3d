#pragma once

// Page positions of the main form's stacks; the form adds the pages in this
// order. Run-time code switches screens only through these names.
namespace MainPages {

enum Base { BaseStart = 0, BaseMain = 1, BaseWifi = 2, BaseCamera = 3 };
enum Main { MainWithMenu = 0, MainNoMenu = 1 };
enum WithMenu { WithMenuInfoInput = 0, WithMenuResult = 1 };
enum NoMenu {
    NoMenuSetup = 0,
    NoMenuHistory = 1,
    NoMenuParam = 2,
    NoMenuReferral = 3,
    NoMenuUserDetail = 4,
    NoMenuTimeZone = 5,
    NoMenuSleepTime = 6,
    NoMenuMachineID = 7,
    NoMenuCountry = 8
};
enum Referral { ReferralPageMatta = 0, ReferralPageArthur2 = 1, ReferralPageArnold = 2 };

} // namespace MainPages
