#pragma once
// The persistent ad manager object every screen finds: built once, in the first scene of the run.

namespace br {

class TarnAdmobAdsManager;

/// Creates "AdsManager" (the ad manager, configured from content/ads.json) with its loading overlay
/// "Loading", both kept across scene loads. The ad networks are the simulated ones of ads.json unless
/// the runtime's AdsPlatform already has a network (tests set a scripted one).
TarnAdmobAdsManager* buildAdsManager();

}  // namespace br
