// The ad-manager interface: finding the manager, the alternating rewarded entry point, the built-in
// reward, and the status slots shared by the run.
#include "ads/ads_handler.h"

#include <gtest/gtest.h>

#include "platform/core/find.h"
#include "platform/store/memory_pref_store.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

class Ads : public test::World {
  protected:
    // A persistent manager outlives a scene load; with false it belongs to the current scene and
    // goes away with it.
    test::RecordingAds* addAds(const char* name, bool persistent = true) {
        GameObject* g = GameObject::create(name);
        if (persistent) g->dontDestroyOnLoad();
        return g->addComponent<test::RecordingAds>();
    }
};

TEST_F(Ads, CallersFindTheFirstActiveManagerForEveryCall) {
    addScene("Menu", [](Scene&) { GameObject::create("menu"); });
    loadNow("Menu");
    EXPECT_EQ(findAdsHandler(), nullptr);

    test::RecordingAds* first = addAds("FirstAds");
    test::RecordingAds* second = addAds("SecondAds");
    EXPECT_EQ(findAdsHandler(), first);
    // An inactive manager is passed over, so the second one answers. It is switched on again
    // before the scene load, where the first must win once more.
    first->gameObject()->setActive(false);
    EXPECT_EQ(findAdsHandler(), second);
    first->gameObject()->setActive(true);

    // A manager kept across loads is found in the next scene; one left in the old scene is gone.
    addAds("SceneAds", false);
    ASSERT_TRUE(rt().scenes().loadScene("Menu"));
    frames(1);
    EXPECT_EQ(findAdsHandler(), first);
    // FirstAds and SecondAds were kept; SceneAds went with its scene.
    EXPECT_EQ(findObjectsOfType<AdsHandler>().size(), 2u);
}

TEST_F(Ads, RewardedRequestsAlternateWhateverIsLoaded) {
    struct Case {
        bool videoReady;
        bool interstitialReady;
    };
    // Each case gets a new manager, so the alternation starts again at the video. Three calls give
    // video, interstitial, video in all four combinations, including those where the requested
    // kind is not ready and the other is.
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        test::RecordingAds* ads = addAds("AdsManager");
        ads->rewardedReady = c.videoReady;
        ads->rewardedInterstitialReady = c.interstitialReady;
        int rewards = 0;
        for (int i = 0; i < 3; ++i) ads->ShowRewardedAdsBoth([&rewards] { ++rewards; });
        EXPECT_EQ(ads->calls, (std::vector<std::string>{"ShowRewardedVideo", "ShowRewardedInterstitialAd",
                                                        "ShowRewardedVideo"}))
            << c.videoReady << c.interstitialReady;
        EXPECT_EQ(rewards, 3);
        // The old manager has to be gone before the next case adds its own.
        destroy(ads->gameObject());
        frames(1);
    }
}

TEST_F(Ads, ShowRewardVideoPaysGiveRewardOnlyWhileTheManagerLives) {
    test::RecordingAds* ads = addAds("AdsManager");
    ads->ShowRewardVideo();
    EXPECT_EQ(ads->calls, std::vector<std::string>{"ShowRewardedVideo"});
    EXPECT_EQ(log.count("RewardGiven"), 1);

    // Holds the reward back, so that the test can run it after the manager is destroyed.
    ads->rewardAtOnce = false;
    ads->ShowRewardVideo();
    EXPECT_EQ(ads->calls.back(), "ShowRewardedInterstitialAd");
    // Copied out of the manager, since the component and its fields must not be touched after
    // destroy. Calling the copy has to be harmless and pay nothing, which leaves the count at the
    // 1 from the first show.
    auto late = ads->pendingReward;
    ASSERT_TRUE(late);
    destroy(ads->gameObject());
    frames(1);
    late();  // the ad closed after the manager went away
    EXPECT_EQ(log.count("RewardGiven"), 1);
}

TEST(AdStatus, StatusSlotsAreSharedAndEveryRuntimeStartsAtNotLoaded) {
    using Slot = AdsLoadingStatus& (*)();
    // Each entry is a function returning a reference, so the loops below can both read and assign
    // a status through it.
    const Slot slots[] = {
        &AdsHandler::rAdStatus,         &AdsHandler::riAdStatus,           &AdsHandler::iAdStatus,
        &AdsHandler::smallBannerStatus, &AdsHandler::small2ndBannerStatus, &AdsHandler::mediumBannerStatus};
    auto fresh = [] {
        RuntimeOptions o;
        o.store = std::make_unique<MemoryPrefStore>();
        return std::make_unique<Runtime>(std::move(o));
    };
    {
        auto rt = fresh();
        int n = 0;
        for (Slot s : slots) {
            EXPECT_EQ(s(), AdsLoadingStatus::NotLoaded);
            // Writes 1, 2, 3, 1, 2, 3 over the six slots; the next loop restarts n and expects the
            // same sequence.
            s() = static_cast<AdsLoadingStatus>(1 + n++ % 3);
        }
        n = 0;
        for (Slot s : slots) EXPECT_EQ(static_cast<int>(s()), 1 + n++ % 3);  // six separate slots
    }
    {
        // The first runtime ended with the block above, leaving its values behind in the slots.
        // Creating the next one must bring all of them back to NotLoaded.
        auto rt = fresh();
        for (Slot s : slots) EXPECT_EQ(s(), AdsLoadingStatus::NotLoaded);
    }
    // These casts pin the numeric values, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(AdsLoadingStatus::NoInventory), 3);
    EXPECT_EQ(static_cast<int>(AdPosition::BottomLeft), 4);
    EXPECT_EQ(static_cast<int>(AdPosition::Center), 6);
}

}  // namespace
}  // namespace br
