#pragma once
// The ad-unit identifiers of one build flavour. Values are configuration (content/ads.json).

#include <string>

namespace br {

struct TarnADMobID {
    std::string VeltId;                     // second network: game identifier
    std::string Velt_Interstitial_ID;       // second network: interstitial placement
    std::string Velt_RewardedVideo;         // second network: rewarded placement
    std::string AdmobAPPID;                 // application identifier; kept with the units, not read
    std::string Intersitial;                // the interstitial unit (high tier)
    std::string SmallBanner_1_Medium_Ecpm;  // first small banner
    std::string Small_banners_1_Low_Ecpm;
    std::string SmallBanner_2_Medium_Ecpm;  // second small banner
    std::string Small_banners_2_Low_Ecpm;
    std::string MediumBanner_Medium_Ecpm;  // medium rectangle
    std::string MediumBanner_Low_Ecpm;
    std::string RewardedVideo;  // rewarded video (high tier)
    std::string RewardedInt;    // rewarded interstitial (high tier)
};

}  // namespace br
