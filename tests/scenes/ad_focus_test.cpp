// A full-screen ad takes the game's focus, as on a phone: in level 1 the pick-up's interstitial opens
// while the throttle is held, and for as long as it is open the clock, the truck and the physics stand
// still; once it closes play goes on at the time scale the scene has. An ad from the result panel leaves
// the panel's stopped time as it was.
#include <gtest/gtest.h>

#include "ads/ads_handler.h"
#include "missions/game_controller.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ads_platform.h"
#include "platform/ads/simulated_network.h"
#include "platform/services/application.h"
#include "platform/ui/input.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/ads_setup.h"
#include "scenes/build_list.h"
#include "support/world.h"

namespace br {
namespace {

class AdFocus : public test::World {
  protected:
    AdFocus() {
        SimulatedAdsConfig c;
        for (SimulatedFormatRates* r : {&c.interstitial, &c.rewarded, &c.rewardedInterstitial}) {
            r->fill = 1.0;
            r->showFailure = 0.0;
        }
        AdsPlatform::current().use(std::make_unique<SimulatedAdNetwork>(c));
        registerScenes(rt().scenes());
        SaveData::Instance().setModeID(modes::kMain);
        prefs().setInt(keys::mode.name, modes::modeKeyValue(modes::kMain));
        SaveData::Instance().CurrentLevel = 0;
        loadNow("Gameplay");
        buildAdsManager();
    }
    ~AdFocus() override { Input::reset(); }

    /// Takes the call, gets in and drives off with the throttle held.
    void driveOff() {
        seconds(1.05);
        // As the menus before leave it: an interstitial loaded.
        ASSERT_NE(findAdsHandler(), nullptr);
        findAdsHandler()->LoadInterstitialAd();
        ASSERT_TRUE(click("acceptCall"));
        seconds(12.1);
        find("enterTruckBtn")->setActive(true);
        ASSERT_TRUE(click("enterTruckBtn"));
        Input::setKey(KeyCode::W, true);
        seconds(1.5);
    }
    GameObject* truck() { return GameObject::findWithTag("Player1"); }
    std::string clock() { return textOf("Timer_txt"); }
    /// Watches the open ad until it can be closed (to its reward, if it has one) and closes it.
    void watchAndClose() {
        ASSERT_NE(AdOverlay::current(), nullptr);
        seconds(std::max(1.1, AdOverlay::current()->secondsLeft() + 0.1));
        ASSERT_TRUE(click("closeAd"));
        frames(1);
        ASSERT_EQ(AdOverlay::current(), nullptr);
    }
};

TEST_F(AdFocus, ThePickUpsInterstitialHoldsTheLevelStillUntilItCloses) {
    driveOff();
    ASSERT_TRUE(findAdsHandler()->IsInterstitialAdReady());
    // Into the pick-up at speed: the level's own pick-up shows the interstitial.
    truck()->transform().setPosition(find("PickUp")->transform().position());
    for (int i = 0; i < 150 && !AdOverlay::current(); ++i) frames(1);
    ASSERT_NE(AdOverlay::current(), nullptr) << "no interstitial at the pick-up";
    EXPECT_TRUE(isActive("AdsPanal"));
    EXPECT_FALSE(Application::hasFocus());

    const std::string shown = clock();
    const glm::vec3 at = truck()->transform().position();
    const double fixedTime = Time::state().fixedTime;
    frames(150);
    EXPECT_EQ(clock(), shown) << "the clock ran under the ad";
    EXPECT_LT(glm::distance(truck()->transform().position(), at), 1e-4f) << "the truck drove under the ad";
    EXPECT_EQ(Time::state().fixedTime, fixedTime) << "physics stepped under the ad";
    EXPECT_FALSE(click("gamePause")) << "a game button took a click under the ad";
    EXPECT_TRUE(isActive("closeAd")) << "the ad's own countdown runs on real time";

    watchAndClose();
    EXPECT_TRUE(Application::hasFocus());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    seconds(2.0);
    EXPECT_NE(clock(), shown);
    EXPECT_GT(glm::distance(truck()->transform().position(), at), 1.0f) << "the held throttle drives on";
}

TEST_F(AdFocus, AVideoFromTheResultPanelLeavesItsTimeStopped) {
    seconds(3.0);  // the networks start and the first ads load
    GameController::instance()->levelCompleted();
    seconds(1.2);
    ASSERT_TRUE(isActive("LevelComplete"));
    ASSERT_EQ(Time::timeScale(), 0.0f);
    ASSERT_TRUE(click("doubleTheReward"));
    frames(2);
    watchAndClose();
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the panel's stopped time came back running";
    EXPECT_TRUE(isActive("LevelComplete"));
    const std::string shown = clock();
    seconds(2.0);
    EXPECT_EQ(clock(), shown);
}

}  // namespace
}  // namespace br
