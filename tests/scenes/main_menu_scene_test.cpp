// The main menu as built: the names tests and the automation driver use, a layout the window can draw,
// the way to the vehicle selection, and the settings, reward and links wired to their operations.
#include "scenes/main_menu_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "frontend/main_menu.h"
#include "platform/audio/audio_listener.h"
#include "platform/services/application.h"
#include "platform/ui/gamepad.h"
#include "platform/ui/touch_settings.h"
#include "platform/ui/widgets.h"
#include "scenes/game_content.h"
#include "scenes/ui_helpers.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

// Tests the main menu by building it in a headless-style world, clicking its objects by name and
// checking preferences, engine settings and the active scene afterwards. The constructor registers
// the menu and a one-object vehicle screen, which is enough to see the scene change. Stored
// preferences, content and the ad recorder have to be in place before open() runs, because the
// menu takes them up while it is built and started. Layout checks go through problems(), which
// yields one string per fault.
class MainMenuScene : public test::World {
  protected:
    MainMenuScene() {
        addScene("MainMenu", buildMainMenuScene);
        addScene("PlayerSelection", [](Scene&) { GameObject::create("vehicleScreen"); });
    }
    // Runs one frame after the load, so that assertions see the menu after its first update.
    void open() {
        loadNow("MainMenu");
        frames(1);
    }
    std::vector<std::string> problems() { return ui::layoutProblems(find("MainMenu")); }
};

TEST_F(MainMenuScene, EveryNamedPartIsThere) {
    open();
    // Lookup is by exact spelling, ReawardPanel included, so renaming an object in the builder
    // fails here. Closed dialogues must be found too.
    for (const char* name : {"SettingDialogue",
                             "ExitDialogue",
                             "Shop",
                             "LoadingScreen",
                             "ReawardPanel",
                             "PlayBtn",
                             "watchVideo",
                             "Exit",
                             "rateUs",
                             "soundOffBtn",
                             "soundOnBtn",
                             "soundOn",
                             "soundOff",
                             "DialogueOpenSettingDialogue",
                             "DialogueOpenExitDialogue",
                             "DialogueOpenShop",
                             "DialogueOpenReawardPanel",
                             "updateGraphics0",
                             "updateGraphics1",
                             "updateGraphics2",
                             "setLeftRight",
                             "setTilt",
                             "setSteering",
                             "control10",
                             "control31",
                             "lowGraphic0",
                             "highGraphic1",
                             "CashText"})
        EXPECT_NE(find(name), nullptr) << name;
}

TEST_F(MainMenuScene, LayoutIsDrawableInEveryPanel) {
    open();
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // problems themselves.
    EXPECT_EQ(problems(), std::vector<std::string>{});
    for (const char* panel : {"ReawardPanel", "SettingDialogue", "Shop", "ExitDialogue", "LoadingScreen"}) {
        // The reward panel is open on a fresh start and would otherwise stay up beside the first
        // panel tested. When it is itself the panel under test, the next line shows it again.
        find("ReawardPanel")->setActive(false);
        // Panels are switched on directly, so no button operation runs; showing LoadingScreen this
        // way does not go through PlayBtn and its timed scene change.
        find(panel)->setActive(true);
        EXPECT_EQ(problems(), std::vector<std::string>{}) << panel;
        find(panel)->setActive(false);
    }
    // The other sound switch too.
    ASSERT_TRUE(click("soundOff"));
    EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(MainMenuScene, LayoutCheckFindsOverlapsAndBareButtons) {
    open();
    find("rateUs")->getComponent<RectLayout>()->offset = find("PlayBtn")->getComponent<RectLayout>()->offset;
    // At 2000 units wide the button both sticks out of its box and covers the close button, giving
    // two separate reports.
    find("Exit")->getComponent<RectLayout>()->size = {2000.0f, 70.0f};
    find("ExitDialogue")->setActive(true);
    // An empty caption and a Button with no Image behind it are two faults on one object, each
    // reported by itself.
    find("CashText")->getComponent<Text>()->setText("");
    find("CashText")->addComponent<Button>();
    std::vector<std::string> found = problems();
    // Sorting makes the result independent of the order in which the check walks the tree. In the
    // expected list "Exit overlaps" precedes "Exit:" because a space sorts before a colon.
    // Comparing whole lists also proves that nothing else is reported.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{
                         "MainMenu/CoinsBadge/CashText: button without a caption",
                         "MainMenu/CoinsBadge/CashText: button without an Image background",
                         "MainMenu/ExitDialogue/Box/Exit overlaps CloseExitDialogue",
                         "MainMenu/ExitDialogue/Box/Exit: lies outside its parent",
                         "MainMenu/PlayBtn overlaps rateUs",
                     }));
}

TEST_F(MainMenuScene, FreshInstallPlaysThroughTheLoadingScreenToVehicleSelection) {
    open();
    EXPECT_TRUE(isActive("soundOffBtn"));
    EXPECT_FALSE(isActive("soundOnBtn"));
    // Nothing stored this key beforehand, so the menu itself must write the default.
    EXPECT_EQ(prefs().getString("sound"), "on");
    EXPECT_TRUE(isActive("ReawardPanel"));
    ASSERT_TRUE(click("CloseReawardPanel"));
    ASSERT_TRUE(click("PlayBtn"));
    EXPECT_TRUE(isActive("LoadingScreen"));
    // The two waits bracket the delay: still in the menu after 4.9 seconds, in the next scene by
    // 5.1.
    seconds(4.9);
    EXPECT_EQ(activeScene(), "MainMenu");
    seconds(0.2);
    EXPECT_EQ(activeScene(), "PlayerSelection");
    // The sound object came along.
    ASSERT_NE(SoundManager::instance(), nullptr);
    EXPECT_TRUE(isActive("mainMenuSound"));
}

TEST_F(MainMenuScene, SettingsButtonsApplyTheirChoices) {
    open();
    // The quality default is not stored by loading the menu, only once the settings dialogue is
    // opened.
    EXPECT_FALSE(prefs().hasKey("QualityLevel"));
    ASSERT_TRUE(click("DialogueOpenSettingDialogue"));
    EXPECT_EQ(prefs().getString("QualityLevel"), "High");
    EXPECT_EQ(Application::qualityLevel(), 4);
    EXPECT_TRUE(isActive("highGraphic0"));
    ASSERT_TRUE(click("updateGraphics0"));
    // The number in the button's name is not the quality level: updateGraphics0 gives level 1.
    EXPECT_EQ(Application::qualityLevel(), 1);
    EXPECT_TRUE(isActive("lowGraphic0"));
    EXPECT_FALSE(isActive("highGraphic0"));
    ASSERT_TRUE(click("setTilt"));
    EXPECT_EQ(prefs().getInt("control"), 2);
    EXPECT_TRUE(isActive("control21"));
    EXPECT_TRUE(isActive("control10"));
    ASSERT_TRUE(click("CloseSettingDialogue"));
    EXPECT_FALSE(isActive("SettingDialogue"));
    ASSERT_TRUE(click("soundOff"));
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    ASSERT_TRUE(click("soundOn"));
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    ASSERT_TRUE(click("DialogueOpenExitDialogue"));
    ASSERT_TRUE(click("Exit"));
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainMenuScene, RewardButtonAsksTheAdManager) {
    // The ad object exists before the menu loads, so it must be kept across the load or the
    // recorder would be gone when the button is clicked.
    GameObject* g = GameObject::create("Ads");
    g->dontDestroyOnLoad();
    auto* ads = g->addComponent<test::RecordingAds>();
    open();
    ASSERT_TRUE(click("watchVideo"));
    ASSERT_TRUE(click("watchVideo"));
    // Both rewards are in the stored balance before any frame has run; only the label lags behind.
    // The two requests go to different ad kinds, one each.
    EXPECT_EQ(prefs().getInt("coins"), 200);
    EXPECT_EQ(ads->count("ShowRewardedVideo"), 1);
    EXPECT_EQ(ads->count("ShowRewardedInterstitialAd"), 1);
    frames(2);
    EXPECT_NE(textOf("CashText"), "0");  // counting up to the new balance
    frames(40);
    EXPECT_EQ(textOf("CashText"), "200");
}

TEST_F(MainMenuScene, LinksAndStorePageComeFromContent) {
    GameContent& content = rt().local<GameContent>();
    content.loaded = true;
    content.links.rateUsPrefix = "https://store.example.com/app?id=";
    // The clicks below come in another order than these entries, so a button tied to the wrong
    // address shows up in the recorded list.
    content.links.links = {{"Help", "Help", "https://example.com/help"},
                           {"News", "News", "https://example.com/news"},
                           {"Forum", "Forum", "https://example.com/forum"}};
    std::vector<std::string> opened;
    Application::setUrlOpener([&](std::string_view url) {
        // The view is copied into a string, since it need not outlive the call.
        opened.emplace_back(url);
        return true;
    });
    open();
    find("ReawardPanel")->setActive(false);
    EXPECT_EQ(problems(), std::vector<std::string>{});
    for (const char* name : {"openLinkNews", "openLinkForum", "openLinkHelp", "rateUs"})
        ASSERT_TRUE(click(name));
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://example.com/news", "https://example.com/forum", "https://example.com/help",
                          "https://store.example.com/app?id=" + Application::identifier()}));
}

TEST_F(MainMenuScene, GamepadSlidersShowTheStoredSettingsAndStoreChanges) {
    prefs().setFloat("padDeadZone", 0.35f);
    prefs().setFloat("steerSensitivity", 9.0f);  // out of range: applied clamped, left as stored
    open();
    EXPECT_FLOAT_EQ(Gamepad::deadZone(), 0.35f);
    EXPECT_FLOAT_EQ(Gamepad::steerSensitivity(), 2.0f);
    auto* dead = find("DeadZoneSlider")->getComponent<Slider>();
    auto* steer = find("SteerSensitivitySlider")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(dead->value(), 0.35f);
    EXPECT_FLOAT_EQ(steer->value(), 2.0f);
    // Showing the clamped 2.0 on the slider must not write it back over the stored 9.0.
    EXPECT_FLOAT_EQ(prefs().getFloat("steerSensitivity", 0.0f), 9.0f);
    ASSERT_TRUE(click("DialogueOpenSettingDialogue"));
    for (const std::string& p : problems()) ADD_FAILURE() << p;
    // drag takes a position along the track, not a value: 0 means 0.0 for the dead zone but 0.5
    // for steering. The -1 defaults below lie outside both ranges, so a missing key fails.
    ASSERT_TRUE(dead->drag(0.0f));
    ASSERT_TRUE(steer->drag(0.0f));
    EXPECT_FLOAT_EQ(Gamepad::deadZone(), 0.0f);
    EXPECT_FLOAT_EQ(prefs().getFloat("padDeadZone", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Gamepad::steerSensitivity(), 0.5f);
    EXPECT_FLOAT_EQ(prefs().getFloat("steerSensitivity", -1.0f), 0.5f);
}

TEST_F(MainMenuScene, TheRenderScaleFloorSliderShowsTheStoredFloorAndStoresItsDrags) {
    // What is stored, what the slider and the drawing take from it (0.5 .. 1; half the pixels each way
    // when unset or not a number).
    struct Case {
        float stored;
        float shown;
    };
    // NaN needs its own case because every ordered comparison with it is false, so a plain clamp
    // would let it through.
    for (const Case& c : {Case{0.8f, 0.8f}, Case{3.0f, 1.0f}, Case{0.1f, 0.5f}, Case{NAN, 0.5f}}) {
        prefs().setFloat(display::kRenderScaleFloorKey, c.stored);
        // Each case loads the menu anew to pick up the stored value; the last one leaves the
        // slider at 0.5 for the drags below.
        open();
        EXPECT_FLOAT_EQ(display::renderScaleFloor(), c.shown) << c.stored;
        EXPECT_FLOAT_EQ(find("RenderScaleFloorSlider")->getComponent<Slider>()->value(), c.shown) << c.stored;
    }
    ASSERT_TRUE(click("DialogueOpenSettingDialogue"));
    for (const std::string& p : problems()) ADD_FAILURE() << p;
    auto* floor = find("RenderScaleFloorSlider")->getComponent<Slider>();
    // Starting at 1 makes each drag a real change, 0.5 to 1, then 0.75, then 0.5; a first drag to
    // 0 would leave the value where it was.
    for (float t : {1.0f, 0.5f, 0.0f}) {
        ASSERT_TRUE(floor->drag(t));
        EXPECT_FLOAT_EQ(prefs().getFloat(display::kRenderScaleFloorKey, -1.0f), 0.5f + 0.5f * t);
        EXPECT_FLOAT_EQ(display::renderScaleFloor(), 0.5f + 0.5f * t);
    }
}

}  // namespace
}  // namespace br
