#pragma once
// content/ads.json: the ad manager's settings and identifier records, the simulated networks' rates and
// the soak's player habits.

#include <string>

#include "ads/tarn_admob_id.h"
#include "platform/ads/simulated_network.h"
#include "scenes/content.h"

namespace br {

struct AdsContent {
    bool EnableTestModeAds = true;
    bool DisableDebugLogs = false;
    AdPosition banner1 = AdPosition::Top;
    AdPosition banner2 = AdPosition::BottomRight;
    TarnADMobID production;
    TarnADMobID secondPlatform;
    TarnADMobID test;
    SimulatedAdsConfig simulated;
    /// The app-open unit (test builds use the sample unit instead).
    std::string appOpenUnit = "backroad/app-open";
    /// Soak player: chance of tapping a full-screen ad it is shown.
    double soakClickRate = 0.05;
};

/// Parses ads.json; `file` names it in errors.
AdsContent parseAds(const ContentNode& root, const std::string& file);
/// Parses `dir`/ads.json into the runtime's AdsContent; throws ContentError.
void loadAdsContent(const std::string& dir);
/// The loaded ad content (loaded with the other content files on first use).
const AdsContent& adsContent();

}  // namespace br
