// Every reward the screens ask for, paid through the real ad manager on a simulated network that always
// fills: the main menu's free coins, the watch-video vehicle, a try of a locked vehicle.
#include <gtest/gtest.h>

#include "ads/tarn_admob_ads_manager.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ads_platform.h"
#include "platform/ads/simulated_network.h"
#include "progress/keys.h"
#include "scenes/ads_setup.h"
#include "scenes/build_list.h"
#include "support/world.h"

namespace br {
namespace {

class AdsRewards : public test::World {
  protected:
    AdsRewards() {
        SimulatedAdsConfig c;
        for (SimulatedFormatRates* r : {&c.interstitial, &c.rewarded, &c.rewardedInterstitial, &c.banner}) {
            r->fill = 1.0;
            r->showFailure = 0.0;
        }
        AdsPlatform::current().use(std::make_unique<SimulatedAdNetwork>(c));
        registerScenes(rt().scenes());
    }
    void start(const char* scene) {
        loadNow(scene);
        buildAdsManager();
        seconds(3.0);  // both networks start and the first ads load
    }
    /// Watches the open ad to the end of its countdown and closes it.
    void watchAndClose() {
        ASSERT_NE(AdOverlay::current(), nullptr);
        seconds(AdOverlay::current()->secondsLeft() + 0.1);
        ASSERT_TRUE(click("closeAd"));
        frames(2);
    }
    int coins() { return prefs().getInt("coins"); }
};

TEST_F(AdsRewards, FreeCoinsVideoPaysItsHundredCoinsOncePerAd) {
    start("MainMenu");
    const int before = coins();
    // The first request shows the rewarded video, which pays as it opens.
    ASSERT_TRUE(click("watchVideo"));
    frames(2);
    EXPECT_TRUE(isActive("AdOverlay"));
    EXPECT_EQ(coins(), before + 100);
    EXPECT_FALSE(isActive("closeAd")) << "close appears only after the countdown";
    watchAndClose();
    EXPECT_FALSE(isActive("AdOverlay"));
    EXPECT_EQ(coins(), before + 100);

    // The second shows the rewarded interstitial, which pays when the player closes it.
    ASSERT_TRUE(click("watchVideo"));
    frames(2);
    EXPECT_EQ(coins(), before + 100);
    watchAndClose();
    EXPECT_EQ(coins(), before + 200);
    EXPECT_GE(analytics.count("Admob_riAd_Closed_H_Ecpm"), 1);
}

TEST_F(AdsRewards, TheWatchVideoVehicleUnlocksAndALockedVehicleCanBeTriedOnce) {
    start("PlayerSelection");
    ASSERT_TRUE(click("NextBtn"));
    ASSERT_TRUE(click("WatchVideoForTry"));  // the coin vehicle Hauler
    frames(2);
    watchAndClose();
    EXPECT_EQ(prefs().getInt(keys::allPlayers(1)), keys::kTryGranted);

    ASSERT_TRUE(click("NextBtn"));
    ASSERT_TRUE(click("buywithWatchVideo"));  // Ranger, unlocked by a video
    frames(2);
    EXPECT_NE(prefs().getString(keys::unlockedPlayer(2)), keys::kPurchased)
        << "paid before the ad was closed";
    watchAndClose();
    EXPECT_EQ(prefs().getString(keys::unlockedPlayer(2)), keys::kPurchased);
}

TEST_F(AdsRewards, AModeUnlocksAfterAVideo) {
    start("LevelSelection");
    EXPECT_TRUE(isActive("mode4locked"));
    ASSERT_TRUE(click("unlockMode4"));
    frames(2);
    EXPECT_EQ(prefs().getInt("UnlockMode4"), 2);
    watchAndClose();
    EXPECT_FALSE(isActive("mode4locked"));
    EXPECT_EQ(prefs().getInt("UnlockMode3"), 0);
}

}  // namespace
}  // namespace br
