// The mode and level selection as built: the names tests and the automation driver use, a layout the
// window can draw, the level panels from content, and the loading screens to each scene.
#include "scenes/level_selection_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_placements.h"
#include "frontend/level_selection.h"
#include "platform/core/find.h"
#include "platform/render/world_pictures.h"
#include "platform/services/application.h"
#include "progress/save_data.h"
#include "scenes/game_content.h"
#include "scenes/ui_helpers.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

class LevelSelectionScene : public test::World {
  protected:
    LevelSelectionScene() {
        addScene("LevelSelection", buildLevelSelectionScene);
        // Empty builders are enough here and keep these tests independent of the real driving and
        // vehicle scenes.
        for (const char* next : {"Gameplay", "Racing", "PlayerSelection"}) addScene(next, [](Scene&) {});
    }
    // Loads the scene afresh, so a test can call it again to return to the mode screen or to pick
    // up changed preferences.
    void open() {
        loadNow("LevelSelection");
        frames(1);
    }
    // The level button `number` of a panel container.
    Button* level(const char* container, int number) {
        // Looks up by full path because the buttons are named only by number, and a "2" exists in
        // more than one container. For the race panel it gives
        // LevelSelection/LevelSelectionRacing/LevelsPanelRaceing/2.
        GameObject* g = findAnyByPath(std::string("LevelSelection/") + panelOf(container) + "/" + container +
                                      "/" + std::to_string(number));
        return g ? g->getComponent<Button>() : nullptr;
    }
    // Maps a button container to the panel around it. The spellings must match the scene's object
    // names; a container not listed here is taken as the snow one.
    static const char* panelOf(std::string_view container) {
        if (container == "LevelsPanel") return "LevelSelections";
        if (container == "LevelsPanelRaceing") return "LevelSelectionRacing";
        if (container == "LevelsPanelDesert") return "LevelSelectionDesert";
        return "LevelSelectionSnow";
    }
    std::vector<std::string> problems() { return ui::layoutProblems(find("LevelSelection")); }
    // Plays mode `mode`, clicks level `number` of `container` and lets its loading screen run.
    void play(int mode, const char* container, int number) {
        ASSERT_TRUE(click("playMode" + std::to_string(mode)));
        Button* b = level(container, number);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->click());
        // The loading screen runs for about five seconds before the next scene becomes active.
        seconds(5.1);
    }
};

TEST_F(LevelSelectionScene, EveryNamedPartIsThere) {
    open();
    for (const char* name : {"ModeSelection",
                             "playMode1",
                             "playMode2",
                             "playMode3",
                             "playMode4",
                             "playMode5",
                             "playMode6",
                             "playMode7",
                             "mode3Locked",
                             "mode4locked",
                             "unlockMode3",
                             "unlockMode4",
                             "BackBtn",
                             "LevelSelections",
                             "LevelSelectionRacing",
                             "LevelSelectionDesert",
                             "LevelSelectionSnow",
                             "LevelsPanel",
                             "LevelsPanelRaceing",
                             "LevelsPanelDesert",
                             "LevelsPanelSnow",
                             "LoadingScreen",
                             "LoadingScreenTrak",
                             "LoadingScreenPlayerSeletion"})
        EXPECT_NE(find(name), nullptr) << name;
    // The number of buttons on each panel has to follow the content and not a fixed count.
    const LevelPanelsContent& c = gameContent().levels;
    LevelSelection* s = LevelSelection::instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->LevelButtons.size(), static_cast<size_t>(c.main));
    EXPECT_EQ(s->LevelButtonsRaceing.size(), static_cast<size_t>(c.race));
    EXPECT_EQ(s->LevelButtonsDesert.size(), static_cast<size_t>(c.desert));
    EXPECT_EQ(s->LevelButtonsSnow.size(), static_cast<size_t>(c.snow));
    // Position in the list and label differ by one: LevelButtons[0] is named "1". The level index
    // stored on a click relies on this order.
    for (size_t i = 0; i < s->LevelButtons.size(); ++i)
        EXPECT_EQ(s->LevelButtons[i]->gameObject()->name(), std::to_string(i + 1));
}

TEST_F(LevelSelectionScene, LayoutIsDrawableOnEveryPanel) {
    // The largest panels content allows, with every marker shown.
    GameContent& content = rt().local<GameContent>();
    // Marks the content as loaded, so the values set here are used as they stand.
    content.loaded = true;
    // The numbers are playable, main, race, desert and snow levels in that order. This covers two
    // full panels of 20, one with a single button and one with none.
    content.levels = {true, 20, 20, 20, 1, 0};
    prefs().setInt("Level", 20);
    open();
    EXPECT_EQ(problems(), std::vector<std::string>{});
    // These are the modes with a level panel of their own. The scene is opened again for each,
    // since the click before has hidden the mode screen.
    for (int mode : {1, 5, 6, 7}) {
        open();
        ASSERT_TRUE(click("playMode" + std::to_string(mode)));
        EXPECT_EQ(problems(), std::vector<std::string>{}) << mode;
    }
    open();
    ASSERT_TRUE(click("BackBtn"));
    EXPECT_EQ(problems(), std::vector<std::string>{});
}

// Every mode tile and level panel shows the world its mode drives in: the placeholder headless, in that
// world's colours, and the rendered picture once the window hands one in.
TEST_F(LevelSelectionScene, TilesAndPanelsShowThePictureOfTheirModesWorld) {
    open();
    // Ties a picture's path below the scene root to the world and environment it must carry. A
    // world can appear on several rows, as different modes share it.
    struct Case {
        const char* path;
        const char* world;
        EnvironmentKind environment;
    };
    const Case cases[] = {
        {"ModeSelection/playMode1/Picture", "countryside", EnvironmentKind::Countryside},
        {"ModeSelection/playMode2/Picture", "countryside", EnvironmentKind::Countryside},
        {"ModeSelection/playMode3/Picture", "desert", EnvironmentKind::Desert},
        {"ModeSelection/playMode4/Picture", "jungle", EnvironmentKind::Jungle},
        {"ModeSelection/playMode5/Picture", "racetrack", EnvironmentKind::RaceTrack},
        {"ModeSelection/playMode6/Picture", "desert", EnvironmentKind::Desert},
        {"ModeSelection/playMode7/Picture", "snow", EnvironmentKind::Snow},
        {"LevelSelections/Picture", "countryside", EnvironmentKind::Countryside},
        {"LevelSelectionRacing/Picture", "racetrack", EnvironmentKind::RaceTrack},
        {"LevelSelectionDesert/Picture", "desert", EnvironmentKind::Desert},
        {"LevelSelectionSnow/Picture", "snow", EnvironmentKind::Snow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GameObject* g = findAnyByPath(std::string("LevelSelection/") + c.path);
        ASSERT_NE(g, nullptr);
        // WorldPicture says which world to show; the RawImage on the same object holds the texture
        // that results.
        auto* picture = g->getComponent<WorldPicture>();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->world, c.world);
        EXPECT_EQ(picture->environment, c.environment);
    }
    // Headless: the placeholder; a rendered picture replaces it on the next frame on every tile of it.
    click("playMode7");
    // Uses the panel that the click has just opened, so its picture is active and gets updated.
    auto* snowPanel = findAnyByPath("LevelSelection/LevelSelectionSnow/Picture")->getComponent<RawImage>();
    frames(1);
    ASSERT_NE(snowPanel->texture, nullptr);
    // Asking the store again must return the very same texture, as this compares the pointers and
    // not the pixels.
    EXPECT_EQ(snowPanel->texture, WorldPictures::get().pictureOr("snow", EnvironmentKind::Snow));
    // A plain one-colour texture of the expected size stands in for a rendered picture.
    auto rendered = Texture::filled(kWorldPictureSize.x, kWorldPictureSize.y, 0xddeeffff);
    WorldPictures::get().set("snow", rendered);
    frames(1);
    EXPECT_EQ(snowPanel->texture, rendered);
    EXPECT_TRUE(problems().empty());
}

TEST_F(LevelSelectionScene, ContentDecidesTheButtonsAndWhichOpen) {
    GameContent& content = rt().local<GameContent>();
    content.loaded = true;
    // In the order playable, main, race, desert, snow: three main buttons of which two are
    // playable, one race level, no desert and four snow levels.
    content.levels = {false, 2, 3, 1, 0, 4};
    open();
    LevelSelection* s = LevelSelection::instance();
    ASSERT_EQ(s->LevelButtons.size(), 3u);
    // Index 1 is level 2, the last playable one; index 2 is level 3 and stays shut although it has
    // a button.
    EXPECT_TRUE(s->LevelButtons[1]->interactable);
    EXPECT_FALSE(s->LevelButtons[2]->interactable);
    EXPECT_TRUE(s->LevelButtons[0]->gameObject()->children()[0]->activeSelf());
    EXPECT_EQ(s->LevelButtonsRaceing.size(), 1u);
    EXPECT_TRUE(s->LevelButtonsDesert.empty());
    EXPECT_EQ(s->LevelButtonsSnow.size(), 4u);
}

TEST_F(LevelSelectionScene, MainLevelLeadsToGameplay) {
    // Progress must reach level 3, or its button would not take the click.
    prefs().setInt("Level", 3);
    open();
    play(1, "LevelsPanel", 3);
    EXPECT_EQ(activeScene(), "Gameplay");
    // The save counts from 0, so the button "3" stores 2.
    EXPECT_EQ(SaveData::Instance().CurrentLevel, 2);
    EXPECT_EQ(SaveData::Instance().ModeID(), 1);
    EXPECT_EQ(prefs().getInt("Mode"), 1);
}

TEST_F(LevelSelectionScene, RaceDesertAndSnowLevelsLeadToTheRaceScene) {
    // Each race mode keeps its chosen level in a different save field; the pointer to member lets
    // one loop check all three.
    struct Case {
        int mode;
        const char* container;
        int32_t SaveData::*index;
    };
    for (const Case& c : {Case{5, "LevelsPanelRaceing", &SaveData::RacingTrakCurrentLevel},
                          Case{6, "LevelsPanelDesert", &SaveData::CurrentLevelDesert},
                          Case{7, "LevelsPanelSnow", &SaveData::CurrentLevelSnow}}) {
        // Unlocks level 2 in each of the three modes before the screen is built.
        prefs().setInt("LevelRacing", 2);
        prefs().setInt("LevelDesert", 2);
        prefs().setInt("LevelSnow", 2);
        open();
        play(c.mode, c.container, 2);
        EXPECT_EQ(activeScene(), "Racing") << c.mode;
        // Button 2 is index 1 in the field that belongs to this mode.
        EXPECT_EQ(SaveData::Instance().*c.index, 1) << c.mode;
        EXPECT_EQ(prefs().getInt("Mode"), c.mode);
    }
}

TEST_F(LevelSelectionScene, LockedModeOpensAfterARewardedVideo) {
    GameObject* adsObject = GameObject::create("Ads");
    // Without this the object would go with the scene change inside open(), and the screen would
    // find no adverts.
    adsObject->dontDestroyOnLoad();
    auto* ads = adsObject->addComponent<test::RecordingAds>();
    // Holds the reward back until pendingReward() is called, so the state between asking for a
    // video and being paid can be checked.
    ads->rewardAtOnce = false;
    open();
    EXPECT_TRUE(isActive("mode3Locked"));
    ASSERT_TRUE(click("playMode3"));
    // Waits as long as a loading screen would take, to show that the click on a locked mode
    // started none. The mode is remembered all the same.
    seconds(5.1);
    EXPECT_EQ(activeScene(), "LevelSelection");
    EXPECT_EQ(SaveData::Instance().ModeID(), 3);
    // The screen readied an interstitial and the second banner at its start.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"LoadInterstitialAd", "Show_SmallBanner2"}));
    // Drops the calls made while the screen opened, so the next comparison sees only those of the
    // unlock button.
    ads->calls.clear();
    // The button asks for a video; only its reward unlocks the mode.
    ASSERT_TRUE(click("unlockMode3"));
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"IsRewardedAdReady", "ShowRewardedVideo"}));
    EXPECT_TRUE(isActive("mode3Locked"));
    EXPECT_EQ(prefs().getInt("UnlockMode3"), 0);
    // Plays the part of the finished video; the lock and the preference change at this point and
    // not at the click.
    ads->pendingReward();
    EXPECT_EQ(prefs().getInt("UnlockMode3"), 2);
    EXPECT_FALSE(isActive("mode3Locked"));
    ASSERT_TRUE(click("playMode3"));
    EXPECT_TRUE(isActive("LoadingScreen"));
    seconds(5.1);
    EXPECT_EQ(activeScene(), "Gameplay");
    // The "Mode" preference is not the mode's number here: mode 3 is stored as 2, while modes 1,
    // 5, 6 and 7 above store their own number.
    EXPECT_EQ(prefs().getInt("Mode"), 2);
}

TEST_F(LevelSelectionScene, LevelPanelsLeadBackToModesAndBackLeadsToVehicles) {
    open();
    ASSERT_TRUE(click("playMode6"));
    // Panels replace one another, so opening a level panel hides the mode tiles and its back
    // button brings them back.
    EXPECT_FALSE(isActive("ModeSelection"));
    ASSERT_TRUE(click("BackLevelSelectionDesert"));
    EXPECT_TRUE(isActive("ModeSelection"));
    EXPECT_FALSE(isActive("LevelSelectionDesert"));
    ASSERT_TRUE(click("BackBtn"));
    seconds(5.1);
    EXPECT_EQ(activeScene(), "PlayerSelection");
}

}  // namespace
}  // namespace br

namespace br {
namespace {

// The reward arrives after the selection scene has been left, so paying it out must not depend on
// that scene's objects. The advert object outlives the change and still holds the callback.
TEST_F(LevelSelectionScene, AModeVideoThatPaysAfterTheScreenWentStillUnlocksIt) {
    GameObject* adsObject = GameObject::create("Ads");
    adsObject->dontDestroyOnLoad();
    auto* ads = adsObject->addComponent<test::RecordingAds>();
    ads->rewardAtOnce = false;
    open();
    ASSERT_TRUE(click("unlockMode4"));
    ASSERT_TRUE(click("BackBtn"));
    seconds(5.1);
    EXPECT_EQ(activeScene(), "PlayerSelection");
    ads->pendingReward();
    EXPECT_EQ(prefs().getInt("UnlockMode4"), 2);
    // Only the mode whose button was clicked may open, so the reward has to remember which one it
    // was for.
    EXPECT_EQ(prefs().getInt("UnlockMode3"), 0);
}

TEST_F(LevelSelectionScene, ItsCrossPromotionButtonsOpenTheStorePagesOfContent) {
    std::vector<std::string> opened;
    // Takes the place of the real opener, so no browser starts and the addresses are collected in
    // order. Returning true reports them as opened.
    Application::setUrlOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    open();
    auto* placement = find("LevelSelection")->getComponent<ShowIntersialad>();
    ASSERT_NE(placement, nullptr);
    placement->CrossPromoC();
    placement->CrossPromoD();
    placement->CrossPromoE();
    // The opener refers to `opened` on this test's stack, so it has to be removed before the test
    // ends.
    Application::setUrlOpener({});
    const auto& pages = gameContent().links.promoPages;
    std::vector<std::string> expected;
    // C, D and E are entries 2, 3 and 4 of the pages, counted from A as 0. An entry without a page
    // is expected to open nothing.
    for (size_t i : {2u, 3u, 4u})
        if (!pages[i].empty()) expected.push_back(pages[i]);
    // With no page at all, both lists would be empty and the comparison below would pass without
    // having tested anything.
    ASSERT_FALSE(expected.empty()) << "content/links.json names no store page for C to E";
    EXPECT_EQ(opened, expected);
}

}  // namespace
}  // namespace br
