// Start-up of the ad manager: the identifier record, both networks, the adapter check and the first
// requests; the second network's callbacks.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/services/application.h"
#include "support/ads_world.h"

namespace br {
namespace {

using Manager = TarnAdmobAdsManager;

// Takes the ad manager from creation to its first requests and then plays the second network's
// callbacks against it. Tests about start-up itself use makeManager and finish the initialization
// by hand, which lets them choose the adapter map or the reachability first; the others begin from
// readyManager. Results are read from the network's call list, the analytics events, the log and
// the status and source flags. Those flags are reached through static functions, not through one
// manager object, so a test sets the ones it depends on.
class AdsStartUp : public test::AdsWorld {};

TEST_F(AdsStartUp, TestModeChoosesTheTestRecordAndTheSecondNetworksTestMode) {
    // Both modes run in one world, so the first manager is destroyed and a frame run before the
    // second is made.
    for (bool testMode : {true, false}) {
        makeManager(testMode);
        EXPECT_EQ(ads->ADMOB_ID.Intersitial, testMode ? "int" : "prod-int");
        // The second network's initialization is the last network call makeManager leaves behind,
        // with the game identifier and the mode both following testMode.
        EXPECT_EQ(net->calls.back(),
                  testMode ? "velt initialize test-game test" : "velt initialize prod-test-game live");
        EXPECT_TRUE(ads->gameObject()->scene() != nullptr);
        EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::NeverSleep);
        destroy(ads->gameObject());
        frames(1);
    }
}

TEST_F(AdsStartUp, TheManagerSurvivesSceneLoads) {
    makeManager();
    ASSERT_TRUE(rt().scenes().loadScene("Menu"));
    frames(1);
    EXPECT_EQ(findAdsHandler(), ads);
}

TEST_F(AdsStartUp, AdapterMapDecidesWhetherTheFiveRequestsAreMade) {
    struct Case {
        AdapterStatusMap adapters;
        int initializedEvents;
        int requestRounds;
    };
    // One ready adapter is enough for the AdmobInitialized event, but the requests need more. A
    // lone SomeOtherAdapter sends the event and requests nothing, while ExampleClass being ready
    // leads to a full round even with MobileAds not ready. An empty map does neither.
    const Case cases[] = {
        {{{"MobileAds.Adapter", {AdapterState::Ready, ""}}}, 1, 1},
        {{{"MobileAds.Adapter", {AdapterState::NotReady, ""}}}, 0, 0},
        {{}, 0, 0},
        {{{"SomeOtherAdapter", {AdapterState::Ready, ""}}}, 1, 0},
        {{{"ExampleClass", {AdapterState::Ready, ""}}, {"MobileAds", {AdapterState::NotReady, ""}}}, 1, 1},
    };
    for (const Case& c : cases) {
        // Statuses are shared by the whole run; each case starts from a fresh one.
        AdsHandler::rAdStatus() = AdsHandler::riAdStatus() = AdsLoadingStatus::NotLoaded;
        makeManager();
        // Drops what creating the manager recorded, so the lists below hold only what the end of
        // initialization caused.
        net->calls.clear();
        analytics.clear();
        net->finishInitialization(c.adapters);
        EXPECT_EQ(analytics.count("AdmobInitialized"), c.initializedEvents);
        // The flag follows the requests and not the event: in the SomeOtherAdapter case the event
        // is sent once and the flag stays false.
        EXPECT_EQ(ads->isAdmobInitialized(), c.requestRounds > 0);
        if (c.requestRounds == 1) {
            // The order is part of the check: three banners first, then the rewarded interstitial,
            // then the rewarded video. The two small banners make requests but have no entry in
            // the event list that follows.
            EXPECT_EQ(net->calls,
                      (std::vector<std::string>{"banner load SmallBanner_L_Medium_Ecpm b1m",
                                                "banner load SmallBanner_R_Medium_Ecpm b2m",
                                                "banner load MediumBannerMediumEcpm mbm",
                                                "load rewarded interstitial ri", "load rewarded rv"}));
            EXPECT_EQ(
                managerEvents(analytics.events()),
                (std::vector<std::string>{"AdmobInitialized", "Admob_MB_LoadRequest_M_Ecpm",
                                          "Admob_riAd_LoadRequest_H_Ecpm", "Admob_rAd_LoadRequest_H_Ecpm"}));
        } else {
            EXPECT_TRUE(net->calls.empty());
        }
        destroy(ads->gameObject());
        frames(1);
    }
}

TEST_F(AdsStartUp, OfflineStartUpRequestsNothing) {
    // Set before the initialization finishes, because that is when the first requests would go
    // out. The manager still counts as initialized; being offline only holds the requests back.
    Application::setInternetReachability(NetworkReachability::NotReachable);
    makeManager();
    net->calls.clear();
    net->finishInitialization({{"MobileAds", {AdapterState::Ready, ""}}});
    EXPECT_TRUE(ads->isAdmobInitialized());
    EXPECT_TRUE(net->calls.empty());
    EXPECT_TRUE(log.contains("Tarn >> AdmobInitialized"));
}

TEST_F(AdsStartUp, ThreeRewardedRequestsAlternateVideoInterstitialVideo) {
    readyManager();
    // Nothing has been filled, yet each call sends its show event and moves the alternation on, so
    // the third is a video again.
    for (int i = 0; i < 3; ++i) ads->ShowRewardedAdsBoth([] {});
    EXPECT_EQ(newEvents(),
              (std::vector<std::string>{"Admob_rAd_ShowCall_H_Ecpm", "Admob_riAd_ShowCall_H_Ecpm",
                                        "Admob_rAd_ShowCall_H_Ecpm"}));
}

TEST_F(AdsStartUp, SecondNetworkStartAndItsFailure) {
    makeManager();
    // An empty error means that the start succeeded; the call with an error below takes the
    // failure path and only its log line is checked.
    net->veltInitDone(std::nullopt, "");
    EXPECT_EQ(analytics.count("velt_advertisement_initialized_done"), 1);
    EXPECT_TRUE(log.contains("Tarn >> velt_advertisement_initialized_done"));
    net->veltInitDone(VeltInitializationError::AdBlockerDetected, "blocked");
    EXPECT_TRUE(log.contains("velt_advertisement_initialization_failed: AdBlockerDetected - blocked"));
}

TEST_F(AdsStartUp, SecondNetworkCallbacksByPlacement) {
    readyManager();
    // A placement that matches neither configured one only logs.
    ads->OnVeltAdsAdLoaded("elsewhere");
    ads->OnVeltAdsShowFailure("elsewhere", VeltShowError::NotReady, "none");
    EXPECT_TRUE(log.contains("Enter1"));
    EXPECT_TRUE(log.contains("Error showing Ad Unit elsewhere: NotReady - none"));
    // The unknown placement left the first network as the source for both formats and the
    // interstitial status unchanged.
    EXPECT_TRUE(Manager::Interstitial_HighEcpm());
    EXPECT_TRUE(Manager::RewardVideo_High_Ecpm());
    EXPECT_EQ(AdsHandler::iAdStatus(), AdsLoadingStatus::NotLoaded);

    ads->OnVeltAdsAdLoaded("velt-int");
    EXPECT_EQ(AdsHandler::iAdStatus(), AdsLoadingStatus::Loaded);
    // A load on a configured placement marks the format as loaded and selects the second network.
    // The show failure that follows undoes the selection, giving the interstitial back to the
    // first network.
    EXPECT_TRUE(Manager::VeltAds());
    ads->OnVeltAdsShowFailure("velt-int", VeltShowError::NotReady, "none");
    EXPECT_TRUE(Manager::Interstitial_HighEcpm());
    EXPECT_FALSE(Manager::VeltAds());

    ads->OnVeltAdsAdLoaded("velt-rv");
    EXPECT_EQ(AdsHandler::rAdStatus(), AdsLoadingStatus::Loaded);
    EXPECT_TRUE(Manager::VeltRewarded());
    // Skipped: no reward, no reload, the second network stays the source.
    int paid = 0;
    // Leaves a reward waiting, so that the skipped completion has something it could wrongly pay.
    ads->ShowRewardedVideo([&] { ++paid; });
    ads->OnVeltAdsShowComplete("velt-rv", VeltShowCompletionState::Skipped);
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(Manager::VeltRewarded());
    EXPECT_TRUE(net->callsStartingWith("velt load velt-rv").empty());
}

TEST_F(AdsStartUp, AFailedSecondNetworkLoadIsNotTakenForALoadedAd) {
    readyManager();
    // Puts the interstitial on the second network by hand, the state in which its failed load must
    // switch the source back. The rewarded flags get the same treatment further down.
    Manager::Interstitial_HighEcpm() = false;
    Manager::VeltAds() = true;
    ads->OnVeltAdsFailedToLoad("velt-int", VeltLoadError::NoFill, "nothing");
    EXPECT_TRUE(log.contains("Error loading Ad Unit: velt-int - NoFill - nothing"));
    EXPECT_EQ(AdsHandler::iAdStatus(), AdsLoadingStatus::NotLoaded);
    EXPECT_TRUE(Manager::Interstitial_HighEcpm());
    EXPECT_FALSE(Manager::VeltAds());

    Manager::RewardVideo_High_Ecpm() = false;
    Manager::VeltRewarded() = true;
    ads->OnVeltAdsFailedToLoad("velt-rv", VeltLoadError::Timeout, "slow");
    EXPECT_TRUE(log.contains("Ad_Failed"));
    EXPECT_EQ(AdsHandler::rAdStatus(), AdsLoadingStatus::NotLoaded);
    EXPECT_TRUE(Manager::RewardVideo_High_Ecpm());
    // A positive time shows that another rewarded load has been scheduled.
    EXPECT_GT(ads->retryIn(Manager::Retry::RewardedVideo), 0.0);
}

}  // namespace
}  // namespace br
