/*
 * Builds the ad manager object with its loading overlay and returns the manager. A network is
 * settled first; the root is then filled in while inactive and switched on as the last step, after
 * its settings, identifiers and overlay are in place.
 */
#include "scenes/ads_setup.h"

#include <memory>

#include "ads/loading_ads.h"
#include "ads/tarn_admob_ads_manager.h"
#include "platform/ads/ads_platform.h"
#include "platform/core/game_object.h"
#include "scenes/ads_content.h"
#include "scenes/ui_helpers.h"

namespace br {

TarnAdmobAdsManager* buildAdsManager() {
    const AdsContent& c = adsContent();
    AdsPlatform& platform = AdsPlatform::current();
    // Asking first keeps a network that was installed earlier from being replaced.
    if (!platform.hasBackend()) platform.use(std::make_unique<SimulatedAdNetwork>(c.simulated));

    GameObject* root = GameObject::create("AdsManager");
    // Wired while inactive, so the manager's awake sees its settings.
    root->setActive(false);
    root->dontDestroyOnLoad();
    auto* ads = root->addComponent<TarnAdmobAdsManager>();
    ads->EnableTestModeAds = c.EnableTestModeAds;
    ads->DisableDebugLogs = c.DisableDebugLogs;
    ads->banner1 = c.banner1;
    ads->banner2 = c.banner2;
    ads->AndroidAdmob_Ads_ID = c.production;
    ads->IosAndroid_Ads_ID = c.secondPlatform;
    ads->TestAdmob_Ads_ID = c.test;

    GameObject* loading = ui::fullPanel("Loading", root, ui::colors::dim);
    ui::label("LoadingText", loading, ui::centred({0.0f, 0.0f}, {400.0f, 50.0f}), "Loading...", 36.0f);
    // The overlay gets the manager here and the manager gets the overlay just below, so both links
    // exist before the root is switched on.
    loading->addComponent<LoadingAds>()->handler = ads;
    loading->setActive(false);
    ads->Loading = loading;

    root->setActive(true);
    return ads;
}

}  // namespace br
