// The medium banner on the gameplay and race panels, through the real ad manager on a simulated network
// that always fills: opening a panel swaps small banner 1 for the medium banner at the bottom left,
// closing it (or leaving through its buttons) swaps them back, small banner 2 steps aside while the
// rectangle shows, and on a 1280 x 720 screen and a phone's 2400 x 1080 no button of the panel lies under a
// banner and no banner over another. Leaving a result shows the level's interstitial.
#include <gtest/gtest.h>

#include <string>

#include "ads/ads_handler.h"
#include "missions/game_controller.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ads_platform.h"
#include "platform/ads/simulated_network.h"
#include "platform/racing/race_manager.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/ads_setup.h"
#include "scenes/build_list.h"
#include "scenes/mission_content.h"
#include "scenes/ui_helpers.h"
#include "support/world.h"

namespace br {
namespace {

constexpr const char* kMedium = "MediumBannerMediumEcpm";
constexpr const char* kSmall1 = "SmallBanner_L_Medium_Ecpm";
constexpr const char* kSmall2 = "SmallBanner_R_Medium_Ecpm";

bool overlap(const RectLayout::Rect& a, const RectLayout::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class PanelBanners : public test::World {
  protected:
    PanelBanners() {
        SimulatedAdsConfig c;
        c.banner.fill = 1.0;
        c.interstitial.fill = 1.0;
        c.interstitial.showFailure = 0.0;
        AdsPlatform::current().use(std::make_unique<SimulatedAdNetwork>(c));
        registerScenes(rt().scenes());
    }

    /// The ad manager starts and loads its banners; the menus have left both small banners showing and an
    /// interstitial loaded.
    void startAds() {
        buildAdsManager();
        seconds(1.0);
        ASSERT_NE(findAdsHandler(), nullptr);
        findAdsHandler()->LoadInterstitialAd();
        seconds(2.0);
        ASSERT_TRUE(findAdsHandler()->IsInterstitialAdReady());
        ASSERT_TRUE(findAdsHandler()->IsMediumBannerReady());
        findAdsHandler()->Show_SmallBanner1();
        findAdsHandler()->Show_SmallBanner2();
        frames(2);
        expectMediumBanner(false);
    }

    void play(int32_t level) {
        SaveData::Instance().setModeID(modes::kMain);
        prefs().setInt(keys::mode.name, modes::modeKeyValue(modes::kMain));
        SaveData::Instance().CurrentLevel = level;
        loadNow("Gameplay");
        frames(1);
        startAds();
    }

    /// The interstitial shows over the loading screen; the player closes it once it lets them.
    void expectInterstitialThenClose() {
        frames(2);
        ASSERT_NE(AdOverlay::current(), nullptr) << "no interstitial on leaving the result";
        seconds(1.1);
        ASSERT_TRUE(click("closeAd"));
        frames(2);
        EXPECT_EQ(AdOverlay::current(), nullptr);
    }

    void expectMediumBanner(bool shown) {
        EXPECT_EQ(isActive(kMedium), shown) << "medium banner";
        EXPECT_EQ(isActive(kSmall1), !shown) << "small banner 1";
        // Small banner 2 shares the bottom edge with the rectangle: it steps aside while the rectangle shows.
        EXPECT_EQ(isActive(kSmall2), !shown) << "small banner 2";
    }

    /// The open panel: its layout is sound, and on both screens every button lies on the screen and
    /// under no banner that shows.
    void expectNothingUnderTheBanners(const char* panel) {
        GameObject* p = find(panel);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->activeInHierarchy()) << panel;
        for (const std::string& problem : ui::layoutProblems(p)) ADD_FAILURE() << problem;
        const std::vector<Button*> buttons = p->getComponentsInChildren<Button>();
        ASSERT_FALSE(buttons.empty());
        for (glm::vec2 screen : {glm::vec2(1280.0f, 720.0f), glm::vec2(2400.0f, 1080.0f)}) {
            const RectLayout::Rect whole{{0.0f, 0.0f}, screen};
            for (const char* banner : {kMedium, kSmall1, kSmall2}) {
                if (!isActive(banner)) continue;
                const RectLayout::Rect b = find(banner)->getComponent<RectLayout>()->screenRect(screen);
                for (const char* other : {kMedium, kSmall1, kSmall2}) {
                    if (other == banner || !isActive(other)) continue;
                    EXPECT_FALSE(overlap(b, find(other)->getComponent<RectLayout>()->screenRect(screen)))
                        << banner << " and " << other << " overlap on " << screen.x << " x " << screen.y;
                }
                for (Button* button : buttons) {
                    const RectLayout::Rect r =
                        button->gameObject()->getComponent<RectLayout>()->screenRect(screen);
                    EXPECT_FALSE(overlap(b, r)) << button->gameObject()->path() << " lies under " << banner
                                                << " on " << screen.x << " x " << screen.y;
                    EXPECT_TRUE(whole.contains(r.min) && whole.contains(r.max))
                        << button->gameObject()->path() << " leaves the " << screen.x << " x " << screen.y
                        << " screen";
                }
            }
        }
        // The medium banner is the 300 x 250 rectangle at the bottom left (600 x 500 reference pixels).
        const RectLayout::Rect m = find(kMedium)->getComponent<RectLayout>()->screenRect({2400.0f, 1080.0f});
        EXPECT_NEAR(m.min.x, 0.0f, 0.5f);
        EXPECT_NEAR(m.min.y, 0.0f, 0.5f);
        EXPECT_NEAR(m.extent().x, 900.0f, 0.5f);
        EXPECT_NEAR(m.extent().y, 750.0f, 0.5f);
    }
};

TEST_F(PanelBanners, ThePauseMenuShowsTheMediumBannerUntilResumed) {
    play(0);
    ASSERT_TRUE(click("gamePause"));
    frames(2);
    expectMediumBanner(true);
    expectNothingUnderTheBanners("PauseMenu");
    ASSERT_TRUE(click("resume"));
    frames(2);
    expectMediumBanner(false);
    // Again, and out to the main menu: the loading screen takes the banners over and leaves small one.
    ASSERT_TRUE(click("gamePause"));
    frames(2);
    expectMediumBanner(true);
    GameObject* menu = GameObject::find("HUD/PauseMenu/Box/mainMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->getComponent<Button>()->click());
    seconds(5.5);
    EXPECT_EQ(activeScene(), "MainMenu");
    expectMediumBanner(false);
}

TEST_F(PanelBanners, TheResultPanelsShowTheMediumBanner) {
    play(0);
    GameController::instance()->levelFail();
    seconds(1.2);  // the banner, then the panel
    ASSERT_TRUE(isActive("LevelFailed"));
    expectMediumBanner(true);
    expectNothingUnderTheBanners("LevelFailed");

    // Restart: the loading screen takes the banners over and leaves small banner 1 for the level.
    GameObject* restart = GameObject::find("HUD/LevelFailed/Box/restart");
    ASSERT_NE(restart, nullptr);
    ASSERT_TRUE(restart->getComponent<Button>()->click());
    expectInterstitialThenClose();
    seconds(5.2);  // the bar stood still while the ad was open
    ASSERT_EQ(activeScene(), "Gameplay");
    ASSERT_FALSE(isActive("LevelFailed"));
    expectMediumBanner(false);

    GameController::instance()->levelCompleted();
    seconds(1.2);
    ASSERT_TRUE(isActive("LevelComplete"));
    expectMediumBanner(true);
    expectNothingUnderTheBanners("LevelComplete");
}

TEST_F(PanelBanners, TheChestPanelsOkPutsSmallBannerOneBack) {
    const auto& levels = missionContent().levels;
    int chest = -1;
    for (size_t i = 0; i < levels.size() && chest < 0; ++i)
        if (!levels[i].chest.empty()) chest = static_cast<int>(i);
    ASSERT_GE(chest, 0) << "no level has a chest";
    play(chest);
    find("ChastBoxPanal")->setActive(true);
    frames(2);
    expectMediumBanner(true);
    expectNothingUnderTheBanners("ChastBoxPanal");
    ASSERT_TRUE(click("OkbtnChast"));
    frames(2);
    EXPECT_FALSE(isActive("ChastBoxPanal"));
    expectMediumBanner(false);
}

TEST_F(PanelBanners, TheRaceResultPanelShowsTheMediumBannerAndTheLoadingScreenTakesItOver) {
    SaveData::Instance().setModeID(modes::kRace);
    SaveData::Instance().RacingTrakCurrentLevel = 0;
    loadNow("Racing");
    frames(1);
    startAds();
    seconds(0.2);  // past the countdown
    auto* race = find("RaceManager")->getComponent<RaceManager>();
    ASSERT_NE(race, nullptr);
    GameObject* player = GameObject::findWithTag("Player1");
    // The player through every gate as fast as the race can see.
    for (int lap = 0; lap < race->laps; ++lap)
        for (const RaceCheckpoint& gate : race->checkpoints)
            for (float along : {-4.0f, 4.0f}) {
                player->transform().setPosition(gate.position + glm::normalize(gate.direction) * along +
                                                glm::vec3(0.0f, 0.5f, 0.0f));
                frames(2, 50);
            }
    seconds(2.1);
    ASSERT_TRUE(isActive("CompletePanal"));
    expectMediumBanner(true);
    expectNothingUnderTheBanners("CompletePanal");
    GameObject* next = GameObject::find("HUD/CompletePanal/Box/BackLevelSelection");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->getComponent<Button>()->click());
    expectInterstitialThenClose();
    seconds(5.2);  // the bar stood still while the ad was open
    EXPECT_EQ(activeScene(), "LevelSelection");
    EXPECT_FALSE(isActive(kMedium));
}

}  // namespace
}  // namespace br
