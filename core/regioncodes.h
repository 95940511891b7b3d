#pragma once

// Codes of the settings' referral criterion and service region.
enum ReferralCode { ReferralArnold = 0, ReferralMatta = 1, ReferralArthur2 = 2 };
enum RegionCode { RegionUS = 0, RegionIndia = 1, RegionChina = 2, RegionPhilippines = 3 };
