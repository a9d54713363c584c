// The main menu and its graphics settings: start-up with the stored sound setting, the back key, the
// video reward, the control schemes and the quality levels.
#include "frontend/main_menu.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/sound_objects.h"
#include "frontend/graphic_setting.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/services/application.h"
#include "platform/store/memory_pref_store.h"
#include "platform/ui/input.h"
#include "platform/vehicles/mobile_controller_setting.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

using Markers = std::array<Handle<GameObject>, 2>;

// Makes the two objects of one choice, name0 and name1, under parent. The index has opposite
// meanings for its two users: a chosen control scheme shows [1], a chosen quality level shows [0].
Markers markers(const std::string& name, GameObject* parent) {
    return {GameObject::create(name + "0", parent), GameObject::create(name + "1", parent)};
}

// A menu with every panel and marker it refers to, and the sound object.
void buildMenu(Scene&) {
    // clicks() reads its count through SoundManager::instance(), so the scene has to bring the
    // sound object with it.
    createSoundObject();
    GameObject* g = GameObject::create("Menu");
    auto* m = g->addComponent<MainMenu>();
    m->rateUsPrefix = "https://store.example.com/details?id=";
    GameObject* settings = GameObject::create("SettingDialogue");
    auto* graphics = settings->addComponent<GraphicSetting>();
    graphics->lowGraphic = markers("lowGraphic", settings);
    graphics->mediumGraphic = markers("mediumGraphic", settings);
    graphics->highGraphic = markers("highGraphic", settings);
    // Starts closed so that a test can open it and watch the quality being chosen or applied at
    // that moment.
    settings->setActive(false);
    m->SettingDialogue = settings;
    // Pairs a pointer to a menu field with the name of the object to put there. The first entry
    // spells out std::pair so that the bare braces after it get their type from it.
    for (auto [field, name] : {std::pair{&MainMenu::ExitDialogue, "ExitDialogue"},
                               {&MainMenu::Shop, "Shop"},
                               {&MainMenu::LoadingScreen, "LoadingScreen"},
                               {&MainMenu::ReawardPanel, "ReawardPanel"},
                               {&MainMenu::soundOffBtn, "soundOffBtn"},
                               {&MainMenu::soundOnBtn, "soundOnBtn"}}) {
        GameObject* o = GameObject::create(name);
        o->setActive(false);
        (m->*field) = o;
    }
    // Left open in the scene: start-up must close them.
    m->ExitDialogue->setActive(true);
    m->LoadingScreen->setActive(true);
    // These markers stay active, both halves of each pair. A start-up that marks no scheme
    // therefore leaves all six showing.
    m->control1 = markers("control1", g);
    m->control2 = markers("control2", g);
    m->control3 = markers("control3", g);
}

class MainMenuTest : public test::World {
  protected:
    MainMenuTest() {
        addScene("Menu", buildMenu);
        // An empty scene to go to, for what happens after the menu has been left.
        addScene("Other", [](Scene&) {});
    }
    // Loads the menu and runs one frame, so start-up has finished when it returns. A further call
    // loads the scene anew: use the pointer from the latest call, not an earlier one.
    MainMenu* open() {
        loadNow("Menu");
        frames(1);
        return find("Menu")->getComponent<MainMenu>();
    }
    // One-shot sounds played so far. Tests compare it with a value taken just before the action,
    // not with a fixed number. It needs an existing SoundManager.
    size_t clicks() { return SoundManager::instance()->soundSource->oneShotCount(); }
    GraphicSetting* graphics() { return find("SettingDialogue")->getComponent<GraphicSetting>(); }
    // The fallback text tells a missing key from one stored as an empty string.
    std::string stored(std::string_view key) { return prefs().getString(key, "<absent>"); }
};

TEST_F(MainMenuTest, FirstStartTurnsSoundOnAndClosesThePanels) {
    // Leaves game time stopped, as a pause would, so that the time scale of 1 checked below can
    // only come from the menu's start-up.
    Time::setTimeScale(0.0f);
    open();
    EXPECT_TRUE(isActive("soundOffBtn"));
    EXPECT_FALSE(isActive("soundOnBtn"));
    // Start-up writes the default back: no key was stored before.
    EXPECT_EQ(stored("sound"), "on");
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(isActive("ReawardPanel"));
    for (const char* closed : {"SettingDialogue", "ExitDialogue", "Shop", "LoadingScreen"})
        EXPECT_FALSE(isActive(closed)) << closed;
    EXPECT_TRUE(isActive("mainMenuSound"));
    EXPECT_EQ(analytics.count("MainMenu"), 1);
    // The quality is chosen only when a settings panel opens.
    EXPECT_FALSE(prefs().hasKey("QualityLevel"));
}

TEST_F(MainMenuTest, StoredSoundSettingIsRestored) {
    struct Case {
        const char* stored;
        float volume;
        bool offBtn, onBtn;
    };
    // Any other text leaves the volume and the buttons as they were.
    for (const Case& c :
         {Case{"off", 0.0f, false, true}, Case{"on", 1.0f, true, false}, Case{"Off", 0.5f, false, false}}) {
        prefs().setString("sound", c.stored);
        // Half volume is neither "on" nor "off", so it shows whether start-up touched the volume.
        // "Off" with a capital is not recognised and must leave 0.5 in place.
        AudioListener::setVolume(0.5f);
        open();
        EXPECT_EQ(AudioListener::volume(), c.volume) << c.stored;
        EXPECT_EQ(isActive("soundOffBtn"), c.offBtn) << c.stored;
        EXPECT_EQ(isActive("soundOnBtn"), c.onBtn) << c.stored;
        // Unrecognised text is kept too, not replaced by a default.
        EXPECT_EQ(stored("sound"), c.stored);
    }
}

TEST_F(MainMenuTest, RewardPanelStaysClosedOnlyWhenTheKeyIsOne) {
    prefs().setInt("RewardPanel", 1);
    open();
    EXPECT_FALSE(isActive("ReawardPanel"));
    // The value 2 shows that the test is for exactly 1 and not for any non-zero number.
    prefs().setInt("RewardPanel", 2);
    open();
    EXPECT_TRUE(isActive("ReawardPanel"));
}

TEST_F(MainMenuTest, SoundButtonsSwitchVolumeAndStoreTheChoice) {
    MainMenu* m = open();
    m->soundOff();
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    // The visible button names the action on offer, not the state: with the sound off, soundOnBtn
    // shows.
    EXPECT_TRUE(isActive("soundOnBtn"));
    EXPECT_FALSE(isActive("soundOffBtn"));
    EXPECT_EQ(stored("sound"), "off");
    m->soundOn();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_TRUE(isActive("soundOffBtn"));
    EXPECT_EQ(stored("sound"), "on");
}

// Covers the platform where the key does nothing. The Android half is the plain TEST below, which
// builds its own Runtime to choose the platform.
TEST_F(MainMenuTest, BackKeyOpensTheExitPanelOnlyOnAndroid) {
    open();
    Input::setKey(KeyCode::Escape, true);
    frames(2);
    EXPECT_FALSE(isActive("ExitDialogue"));
}

// The menu reacts to the key being held down, not to the moment it goes down, so a panel closed
// while the key is still down is open again after the next tick.
TEST(MainMenuAndroid, HoldingBackReopensTheExitPanelEveryFrame) {
    RuntimeOptions o;
    o.platform = "android";
    o.store = std::make_unique<MemoryPrefStore>();
    Runtime rt(std::move(o));
    rt.scenes().addToBuild("Menu", buildMenu);
    rt.scenes().loadScene("Menu");
    // Completes the requested load; the objects of the scene can be looked up after this.
    rt.finishPendingLoad();
    // The first tick runs start-up, which closes the exit panel that buildMenu left open.
    rt.tick(1.0 / 60);
    GameObject* exit = findAnyByName("ExitDialogue");
    EXPECT_FALSE(exit->activeSelf());
    Input::setKey(KeyCode::Escape, true);
    rt.tick(1.0 / 60);
    EXPECT_TRUE(exit->activeSelf());
    exit->setActive(false);
    rt.tick(1.0 / 60);
    EXPECT_TRUE(exit->activeSelf());
    Input::setKey(KeyCode::Escape, false);
    // With the key released, the closed panel has to stay closed through a tick.
    exit->setActive(false);
    rt.tick(1.0 / 60);
    EXPECT_FALSE(exit->activeSelf());
}

TEST_F(MainMenuTest, FinishedRewardedVideosPayHundredCoinsEach) {
    GameObject* adsObject = GameObject::create("Ads");
    // The ads object is made before the menu is loaded and is used again after the change to
    // "Other", so it must outlive both loads.
    adsObject->dontDestroyOnLoad();
    auto* ads = adsObject->addComponent<test::RecordingAds>();
    MainMenu* m = open();
    // A balance to add to: 30 plus two rewards of 100 gives 230, and the late third one makes 330.
    prefs().setInt("coins", 30);
    m->watchVideo();
    m->watchVideo();
    EXPECT_EQ(prefs().getInt("coins"), 230);
    // The two presses use different kinds of ad: first a rewarded video, then a rewarded
    // interstitial. Each is asked whether it is ready before it is shown.
    EXPECT_EQ(ads->calls,
              (std::vector<std::string>{"IsRewardedAdReady", "ShowRewardedVideo",
                                        "IsRewardedInterstitialAdReady", "ShowRewardedInterstitialAd"}));

    // An ad that ends after the menu was left still pays: the player watched it.
    ads->rewardAtOnce = false;
    m->watchVideo();
    loadNow("Other");
    ASSERT_TRUE(ads->pendingReward);
    // Runs the reward by hand once the menu scene has been replaced, so paying out must not depend
    // on the MainMenu object still being there.
    ads->pendingReward();
    EXPECT_EQ(prefs().getInt("coins"), 330);
}

// This world has no ads object, so watchVideo must neither pay nor create the coins key.
TEST_F(MainMenuTest, VideoRewardWithoutAdManagerOrAtTheTopOfTheBalance) {
    MainMenu* m = open();
    m->watchVideo();
    EXPECT_FALSE(prefs().hasKey("coins"));
    // A balance that would wrap around stops at the largest value.
    prefs().setInt("coins", INT32_MAX - 50);
    // 2147483597 + 100 would be 50 above INT32_MAX; the sum is held at 2147483647.
    m->rewardReturn();
    EXPECT_EQ(prefs().getInt("coins"), INT32_MAX);
}

TEST_F(MainMenuTest, ControlSchemeStoresItsNumberAndShowsOnlyItsMarker) {
    MainMenu* m = open();
    struct Case {
        void (MainMenu::*op)();
        int stored;
        MobileController controller;
    };
    // The rows press buttons on one open menu, so each press must also undo the marking before it:
    // going from 2 to 3 puts control2 back to its [0] marker.
    for (const Case& c : {Case{&MainMenu::setTilt, 2, MobileController::Gyro},
                          Case{&MainMenu::setSteering, 3, MobileController::SteeringWheel},
                          Case{&MainMenu::setLeftRight, 1, MobileController::TouchScreen}}) {
        const size_t before = clicks();
        (m->*c.op)();
        EXPECT_EQ(prefs().getInt("control"), c.stored);
        EXPECT_EQ(MobileControllerSetting::current(), c.controller) << c.stored;
        EXPECT_EQ(clicks(), before + 1);
        // Scheme numbers start at 1, so the markers of scheme n are at index n - 1.
        const std::array<Markers*, 3> all = {&m->control1, &m->control2, &m->control3};
        for (int scheme = 1; scheme <= 3; ++scheme) {
            const bool chosen = scheme == c.stored;
            EXPECT_EQ((*all[scheme - 1])[0]->activeSelf(), !chosen) << c.stored << " scheme " << scheme;
            EXPECT_EQ((*all[scheme - 1])[1]->activeSelf(), chosen) << c.stored << " scheme " << scheme;
        }
    }
}

// Checks the same stored number twice: through applyStoredControlScheme() alone, then through the
// menu's start-up, which also sets the markers.
TEST_F(MainMenuTest, StoredControlSchemeIsShownAndAppliedAtStart) {
    struct Case {
        int stored;
        MobileController controller;
        int marked;  // 0: no scheme shown as chosen
    };
    // Absent (0) and values that are no scheme keep the package default and mark nothing.
    for (const Case& c :
         {Case{3, MobileController::SteeringWheel, 3}, Case{2, MobileController::Gyro, 2},
          Case{0, MobileController::TouchScreen, 0}, Case{7, MobileController::TouchScreen, 0}}) {
        // The setting carries over between rows; without this the Gyro of the second row would
        // still be current when the value 0 is tried.
        MobileControllerSetting::set(MobileController::TouchScreen);
        prefs().setInt("control", c.stored);
        // Returns whether the stored number named a scheme: true for 3 and 2, false for 0 and 7.
        EXPECT_EQ(applyStoredControlScheme(), c.marked != 0) << c.stored;
        EXPECT_EQ(MobileControllerSetting::current(), c.controller) << c.stored;
        // Set back once more, so that the check after open() proves the menu applied the scheme
        // itself.
        MobileControllerSetting::set(MobileController::TouchScreen);
        // In the first row no menu has been loaded yet, so there is no SoundManager to ask.
        const size_t before = SoundManager::instance() ? clicks() : 0;
        MainMenu* m = open();
        EXPECT_EQ(MobileControllerSetting::current(), c.controller) << c.stored;
        EXPECT_EQ(clicks(), before) << "no click sound for a restored choice";
        const std::array<Markers*, 3> all = {&m->control1, &m->control2, &m->control3};
        for (int scheme = 1; scheme <= 3; ++scheme) {
            // Unmarked: the markers stay as the scene built them (both shown in this fixture).
            const bool chosen = c.marked == 0 || scheme == c.marked;
            // Stored 3 gives chosen only for scheme 3 and other for schemes 1 and 2. Stored 7
            // makes both true for all three, as nothing is marked.
            const bool other = c.marked == 0 || scheme != c.marked;
            EXPECT_EQ((*all[scheme - 1])[1]->activeSelf(), chosen) << c.stored << " scheme " << scheme;
            EXPECT_EQ((*all[scheme - 1])[0]->activeSelf(), other) << c.stored << " scheme " << scheme;
        }
        EXPECT_EQ(prefs().getInt("control"), c.stored) << "the stored value is kept as it was";
    }
}

TEST_F(MainMenuTest, ButtonsOpenTheWayOnQuitAndOpenLinks) {
    std::vector<std::string> opened;
    // Records addresses instead of opening them, and reports success to the caller.
    Application::setUrlOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    // rateUs appends this to rateUsPrefix to form the store link expected below.
    Application::setIdentifier("com.backroad.test");
    MainMenu* m = open();
    // Five clicks follow: PlayBtn, two calls of DialogueOpen and two of openLink. The null panel
    // and the file link count as well, although nothing opens for them.
    size_t before = clicks();
    m->PlayBtn();
    EXPECT_TRUE(isActive("LoadingScreen"));
    m->DialogueOpen(find("Shop"));
    EXPECT_TRUE(isActive("Shop"));
    m->DialogueOpen(nullptr);
    m->openLink("https://example.com/more");
    // A file address must not reach the opener, so it is missing from the expected list.
    m->openLink("file:///etc/passwd");
    m->rateUs();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/more",
                                                "https://store.example.com/details?id=com.backroad.test"}));
    // rateUs plays no click; the others do.
    EXPECT_EQ(clicks(), before + 5);
    EXPECT_FALSE(Application::quitRequested());
    // Exit only raises the request; the runtime and this test carry on.
    m->Exit();
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainMenuTest, OpeningSettingsOnAFreshInstallStoresHighAndSelectsLevel4) {
    MainMenu* m = open();
    // Starts from a level that no button selects, so the 4 below must come from opening the panel.
    Application::setQualityLevel(0);
    const size_t before = clicks();
    m->DialogueOpen(find("SettingDialogue"));
    EXPECT_EQ(stored("QualityLevel"), "High");
    EXPECT_EQ(Application::qualityLevel(), 4);
    // The open and the first choice both click.
    EXPECT_EQ(clicks(), before + 2);
    GraphicSetting* g = graphics();
    // For quality the chosen level shows [0] and the others show [1], the reverse of the control
    // schemes.
    EXPECT_TRUE(g->highGraphic[0]->activeSelf());
    EXPECT_FALSE(g->highGraphic[1]->activeSelf());
    EXPECT_FALSE(g->lowGraphic[0]->activeSelf());
    EXPECT_TRUE(g->lowGraphic[1]->activeSelf());
}

TEST_F(MainMenuTest, StoredQualityIsAppliedSilentlyWhenThePanelOpens) {
    struct Case {
        const char* stored;
        int level;
        // Index of the chosen level in the order low, medium, high.
        int chosen;  // -1: no marker changes
    };
    for (const Case& c :
         {Case{"Low", 1, 0}, Case{"Medium", 3, 1}, Case{"High", 4, 2}, Case{"Ultra", 2, -1}}) {
        prefs().setString("QualityLevel", c.stored);
        open();
        // Level 2 belongs to none of the three known names, so a quality that was not applied is
        // noticed, and "Ultra" is seen to leave it alone.
        Application::setQualityLevel(2);
        GraphicSetting* g = graphics();
        const std::array<Markers*, 3> all = {&g->lowGraphic, &g->mediumGraphic, &g->highGraphic};
        // Turns on both halves of each pair, a state that no choice produces. If it survives the
        // opening, the markers were not touched.
        for (Markers* mk : all) (*mk)[0]->setActive(true), (*mk)[1]->setActive(true);
        const size_t before = clicks();
        // Activates the panel directly because DialogueOpen plays a click of its own, which would
        // upset the count below.
        find("SettingDialogue")->setActive(true);
        EXPECT_EQ(Application::qualityLevel(), c.level) << c.stored;
        EXPECT_EQ(stored("QualityLevel"), c.stored);
        EXPECT_EQ(clicks(), before) << c.stored;
        for (int id = 0; id < 3; ++id) {
            // For "Medium" only id 1 keeps [0] and loses [1]; for "Ultra" both stay on for all
            // three ids.
            EXPECT_EQ((*all[id])[0]->activeSelf(), c.chosen < 0 || id == c.chosen) << c.stored << " " << id;
            EXPECT_EQ((*all[id])[1]->activeSelf(), c.chosen < 0 || id != c.chosen) << c.stored << " " << id;
        }
    }
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"Ultra\""));
}

TEST_F(MainMenuTest, QualityButtonsSwitchLevelsAndOthersChangeNothing) {
    open();
    // On a fresh install this stores "High" and clicks once, so the counts below are taken
    // afterwards.
    find("SettingDialogue")->setActive(true);
    GraphicSetting* g = graphics();
    struct Case {
        int id;
        int level;
        const char* stored;
    };
    // Ids are not quality levels: 0, 1 and 2 select levels 1, 3 and 4.
    for (const Case& c : {Case{0, 1, "Low"}, Case{1, 3, "Medium"}, Case{2, 4, "High"}}) {
        const size_t before = clicks();
        g->updateGraphics(c.id);
        EXPECT_EQ(Application::qualityLevel(), c.level);
        EXPECT_EQ(stored("QualityLevel"), c.stored);
        EXPECT_EQ(clicks(), before + 1);
    }
    // Settles on "Low" so that a wrong id falling back to another level would show.
    g->updateGraphics(0);
    const size_t before = clicks();
    // Covers both ends of the valid range 0 to 2: 3 is the first id past it and -1 the first
    // below.
    for (int bad : {5, 3, -1}) {
        g->updateGraphics(bad);
        EXPECT_EQ(Application::qualityLevel(), 1) << bad;
        EXPECT_EQ(stored("QualityLevel"), "Low") << bad;
        EXPECT_TRUE(g->lowGraphic[0]->activeSelf()) << bad;
    }
    // Refused ids are silent too: the count has not moved after three calls.
    EXPECT_EQ(clicks(), before);
}

}  // namespace
}  // namespace br
