/*
 * Sets up ad tests in steps, each building on the one before. The constructor installs a scripted
 * network and loads a scene, makeManager adds a manager holding both sets of ids, and readyManager
 * finishes the network's initialization. The results stay in `net` and `ads` for the test to go on
 * with.
 */
#include "support/ads_world.h"

#include "platform/core/game_object.h"

namespace br::test {

AdsWorld::AdsWorld() {
    // Ownership goes to the platform, and `net` only borrows the network.
    net = &AdsPlatform::current().use(std::make_unique<ScriptedAdNetwork>());
    addScene("Menu", [](Scene&) { GameObject::create("menu"); });
    loadNow("Menu");
}

std::vector<std::string> AdsWorld::managerEvents(const std::vector<std::string>& events) {
    std::vector<std::string> out;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    for (const auto& e : events)
        if (e.rfind("adnet.", 0) != 0) out.push_back(e);
    return out;
}

TarnADMobID AdsWorld::testIds() {
    TarnADMobID r;
    r.VeltId = "test-game";
    r.Velt_Interstitial_ID = "velt-int";
    r.Velt_RewardedVideo = "velt-rv";
    r.AdmobAPPID = "test-app";
    r.Intersitial = "int";
    r.SmallBanner_1_Medium_Ecpm = "b1m";
    r.Small_banners_1_Low_Ecpm = "b1l";
    r.SmallBanner_2_Medium_Ecpm = "b2m";
    r.Small_banners_2_Low_Ecpm = "b2l";
    r.MediumBanner_Medium_Ecpm = "mbm";
    r.MediumBanner_Low_Ecpm = "mbl";
    r.RewardedVideo = "rv";
    r.RewardedInt = "ri";
    return r;
}

// Prefixes each test id, so "rv" becomes "prod-rv". A field left out of this list would be the
// same in both records.
TarnADMobID AdsWorld::productionIds() {
    TarnADMobID r = testIds();
    for (std::string* f :
         {&r.VeltId, &r.Velt_Interstitial_ID, &r.Velt_RewardedVideo, &r.AdmobAPPID, &r.Intersitial,
          &r.SmallBanner_1_Medium_Ecpm, &r.Small_banners_1_Low_Ecpm, &r.SmallBanner_2_Medium_Ecpm,
          &r.Small_banners_2_Low_Ecpm, &r.MediumBanner_Medium_Ecpm, &r.MediumBanner_Low_Ecpm,
          &r.RewardedVideo, &r.RewardedInt})
        *f = "prod-" + *f;
    return r;
}

TarnAdmobAdsManager* AdsWorld::makeManager(bool testMode) {
    GameObject* g = GameObject::create("AdsManager");
    // The object stays inactive until the flags and ids are set, so the manager becomes active
    // with them in place.
    g->setActive(false);
    ads = g->addComponent<TarnAdmobAdsManager>();
    ads->EnableTestModeAds = testMode;
    ads->DisableDebugLogs = false;
    ads->TestAdmob_Ads_ID = testIds();
    ads->AndroidAdmob_Ads_ID = productionIds();
    g->setActive(true);
    frames(1);
    return ads;
}

TarnAdmobAdsManager* AdsWorld::readyManager() {
    makeManager();
    net->finishInitialization({{"MobileAds.Adapter", {AdapterState::Ready, ""}}});
    // Drops the start-up events, so newEvents() begins with what the test causes.
    analytics.take();
    return ads;
}

}  // namespace br::test
