// The mode and level selection: buttons ordered by their names, opened by the unlock counters or by
// PlayableLevels, and the modes with their stored values and locks.
#include "frontend/level_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/sound_objects.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "progress/save_data.h"
#include "support/world.h"

namespace br {
namespace {

// How the fixture builds the screen: the names of each panel's buttons in hierarchy order (a name
// starting with '-' is an inactive button), and the screen's settings.
struct Layout {
    // Ten buttons against a default limit of 6 playable levels, so the cap can be seen on this
    // panel. The other panels have three buttons and never reach it.
    std::vector<std::string> main = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    std::vector<std::string> race = {"1", "2", "3"};
    std::vector<std::string> desert = {"1", "2", "3"};
    std::vector<std::string> snow = {"1", "2", "3"};
    bool locked = true;
    int playable = 6;
};

// The children are created in a fixed order, which makes "Open" index 0, "Caption" 1 and "Lock" 2;
// the state checks rely on these indices. All start hidden, so a visible one was switched on by
// the screen. The name must not be empty, as its first character is read.
GameObject* levelButton(GameObject* container, std::string name) {
    const bool inactive = name[0] == '-';
    if (inactive) name = name.substr(1);
    GameObject* b = GameObject::create(name, container);
    b->addComponent<Button>();
    for (const char* child : {"Open", "Caption", "Lock"}) GameObject::create(child, b)->setActive(false);
    if (inactive) b->setActive(false);
    return b;
}

class LevelSelectionTest : public test::World {
  protected:
    LevelSelectionTest() {
        // The builder reads layout each time the scene loads, so a test changes it before calling
        // open().
        addScene("Levels", [this](Scene&) {
            // The screen's click sounds are counted on this object. It survives loads, so opening
            // the screen again in the same test keeps the first one.
            createSoundObject();
            GameObject* root = GameObject::create("Screen");
            auto* s = root->addComponent<LevelSelection>();
            s->Locked = layout.locked;
            s->PlayableLevels = layout.playable;
            auto object = [&](const char* name, bool active) {
                GameObject* g = GameObject::create(name, root);
                g->setActive(active);
                return g;
            };
            s->ModeSelection = object("ModeSelection", true);
            s->LoadingScreen = object("LoadingScreen", true);  // start-up closes it
            s->LoadingScreenTrak = object("LoadingScreenTrak", false);
            s->LoadingScreenPlayerSeletion = object("LoadingScreenPlayerSeletion", false);
            s->mode3Locked = object("mode3Locked", false);
            s->mode4locked = object("mode4locked", false);
            struct P {
                const char* panel;
                const char* container;
                Handle<GameObject> LevelSelection::*panelField;
                Handle<GameObject> LevelSelection::*containerField;
                const std::vector<std::string>* names;
            };
            // Each row ties a panel and its button container to the matching fields of
            // LevelSelection through member pointers. One loop can then build and wire all four
            // panels from their lists of names.
            for (const P& p :
                 {P{"LevelSelections", "LevelsPanel", &LevelSelection::LevelSelections,
                    &LevelSelection::LevelsPanel, &layout.main},
                  P{"LevelSelectionRacing", "LevelsPanelRaceing", &LevelSelection::LevelSelectionRacing,
                    &LevelSelection::LevelsPanelRaceing, &layout.race},
                  P{"LevelSelectionDesert", "LevelsPanelDesert", &LevelSelection::LevelSelectionDesert,
                    &LevelSelection::LevelsPanelDesert, &layout.desert},
                  P{"LevelSelectionSnow", "LevelsPanelSnow", &LevelSelection::LevelSelectionSnow,
                    &LevelSelection::LevelsPanelSnow, &layout.snow}}) {
                // The panels are built open, so finding them closed later is the work of the
                // screen's start-up.
                GameObject* panel = object(p.panel, true);
                GameObject* container = GameObject::create(p.container, panel);
                s->*p.panelField = panel;
                s->*p.containerField = container;
                for (const std::string& n : *p.names) levelButton(container, n);
            }
        });
    }

    // The extra frame after the load lets the screen finish its start-up before a test looks at
    // it.
    LevelSelection* open() {
        loadNow("Levels");
        frames(1);
        return LevelSelection::instance();
    }
    // A running count on a source that is never reset here, so tests compare it before and after
    // an action.
    size_t clicks() { return SoundManager::instance()->soundSource->oneShotCount(); }
    static std::vector<Button*> buttons(const std::vector<Handle<Button>>& list) {
        std::vector<Button*> out;
        for (const auto& h : list) out.push_back(h.get());
        return out;
    }
    static std::vector<std::string> names(const std::vector<Handle<Button>>& list) {
        std::vector<std::string> out;
        for (const auto& h : list) out.push_back(h->gameObject()->name());
        return out;
    }
    // Per position: interactable, and whether child `marker` is shown.
    static std::vector<std::pair<bool, bool>> state(const std::vector<Handle<Button>>& list, size_t marker) {
        std::vector<std::pair<bool, bool>> out;
        for (const auto& h : list)
            out.emplace_back(h->interactable, h->gameObject()->children()[marker]->activeSelf());
        return out;
    }
    // The expected state: positions below `open` are open.
    static std::vector<std::pair<bool, bool>> expected(size_t count, size_t open, bool lockedMarkers) {
        std::vector<std::pair<bool, bool>> out;
        // With lockedMarkers the marker is the lock, shown from position open onwards; without it
        // the marker is the "Open" child, shown below that position. For example, count 3, open 1
        // and locked markers give (true, false), (false, true), (false, true).
        for (size_t i = 0; i < count; ++i) out.emplace_back(i < open, lockedMarkers ? i >= open : i < open);
        return out;
    }

    Layout layout;
};

TEST_F(LevelSelectionTest, StartUpShowsTheModePanelAloneAndLogs) {
    // Stopped time, paused sound and a set "PhoneCall" stand for what an earlier scene may leave
    // behind. Start-up has to undo all three.
    Time::setTimeScale(0.0f);
    AudioListener::setPaused(true);
    prefs().setInt("PhoneCall", 1);
    open();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::paused());
    EXPECT_TRUE(isActive("ModeSelection"));
    for (const char* closed : {"LoadingScreen", "LevelSelections", "LevelSelectionRacing",
                               "LevelSelectionDesert", "LevelSelectionSnow"})
        EXPECT_FALSE(isActive(closed)) << closed;
    EXPECT_TRUE(isActive("mode3Locked"));
    EXPECT_TRUE(isActive("mode4locked"));
    EXPECT_EQ(prefs().getInt("PhoneCall", -1), 0);
    EXPECT_EQ(analytics.count("LevelSeletion"), 1);
}

TEST_F(LevelSelectionTest, FreshInstallWithLockingOpensOnlyTheFirstLevelOfEachPanel) {
    LevelSelection* s = open();
    // Child 2 is the lock. No counter is stored in this test, and an absent one opens one level.
    EXPECT_EQ(state(s->LevelButtons, 2), expected(10, 1, true));
    EXPECT_EQ(state(s->LevelButtonsRaceing, 2), expected(3, 1, true));
    EXPECT_EQ(state(s->LevelButtonsDesert, 2), expected(3, 1, true));
    EXPECT_EQ(state(s->LevelButtonsSnow, 2), expected(3, 1, true));
}

TEST_F(LevelSelectionTest, CountersOpenLevelsUpToPlayableLevels) {
    // The stored 10 is cut to the 6 playable levels, while 2 and 3 are below that limit and count
    // as they are. A stored 0 opens nothing, which differs from an absent counter.
    prefs().setInt("Level", 10);
    prefs().setInt("LevelRacing", 2);
    prefs().setInt("LevelDesert", 3);
    prefs().setInt("LevelSnow", 0);
    LevelSelection* s = open();
    EXPECT_EQ(state(s->LevelButtons, 2), expected(10, 6, true));
    EXPECT_EQ(state(s->LevelButtonsRaceing, 2), expected(3, 2, true));
    EXPECT_EQ(state(s->LevelButtonsDesert, 2), expected(3, 3, true));
    EXPECT_EQ(state(s->LevelButtonsSnow, 2), expected(3, 0, true));
    // A locked button cannot be clicked.
    EXPECT_FALSE(s->LevelButtons[6]->click());
}

TEST_F(LevelSelectionTest, WithoutLockingPlayableLevelsDecideWhateverTheCounters) {
    // With locking off the counter of 9 must have no effect: the main panel opens 4 of its 10
    // buttons, and a three-button panel opens all 3 because the limit exceeds its size.
    layout.locked = false;
    layout.playable = 4;
    prefs().setInt("Level", 9);
    LevelSelection* s = open();
    // Child 0 is the "Open" marker, the one that is switched on for playable levels when locking
    // is off.
    EXPECT_EQ(state(s->LevelButtons, 0), expected(10, 4, false));
    EXPECT_EQ(state(s->LevelButtonsRaceing, 0), expected(3, 3, false));
    // The lock icons are left alone.
    for (const auto& b : s->LevelButtons) EXPECT_FALSE(b->gameObject()->children()[2]->activeSelf());
}

TEST_F(LevelSelectionTest, ButtonsAreOrderedByTheNumberInTheirNames) {
    // Sorting these names as text would put "10" before "2", so the expected order shows that they
    // are compared as numbers.
    layout.main = {"3", "1", "10", "2"};
    layout.race = {"2", "-1", "3", "4"};
    LevelSelection* s = open();
    EXPECT_EQ(names(s->LevelButtons), (std::vector<std::string>{"1", "2", "3", "10"}));
    // The inactive button is not counted: "2" is position 0, "4" position 2.
    EXPECT_EQ(names(s->LevelButtonsRaceing), (std::vector<std::string>{"2", "3", "4"}));

    SaveData& save = SaveData::Instance();
    // Running the set-up again with locking off opens the later positions too. Under locking just
    // the first button could be clicked on a fresh install.
    s->Locked = false;
    s->LevelsInit();
    s->playMode(1);
    EXPECT_TRUE(s->LevelButtons[3]->click());  // "10"
    // What is stored is the position in the sorted list and not the number in the name: "10" is
    // the fourth button, so 3 is saved.
    EXPECT_EQ(save.CurrentLevel, 3);
    EXPECT_TRUE(isActive("LoadingScreen"));
    s->playMode(5);
    EXPECT_TRUE(s->LevelButtonsRaceing[2]->click());  // "4"
    // "4" is stored as 2 because the inactive "1" takes up no position.
    EXPECT_EQ(save.RacingTrakCurrentLevel, 2);
    EXPECT_TRUE(isActive("LoadingScreenTrak"));
    s->playMode(6);
    EXPECT_TRUE(s->LevelButtonsDesert[1]->click());
    s->playMode(7);
    EXPECT_TRUE(s->LevelButtonsSnow[2]->click());
    // Each panel saves to its own field, so the desert and snow choices are both still there after
    // the other has been clicked.
    EXPECT_EQ(save.CurrentLevelDesert, 1);
    EXPECT_EQ(save.CurrentLevelSnow, 2);
}

TEST_F(LevelSelectionTest, MisnamedButtonsGoLastWithAnError) {
    // The last name is a decimal number but too large for a 32-bit integer, so it is treated like
    // "x". Both go behind the valid names and keep their hierarchy order between them.
    layout.main = {"2", "x", "1", "99999999999"};
    LevelSelection* s = open();
    EXPECT_EQ(names(s->LevelButtons), (std::vector<std::string>{"1", "2", "x", "99999999999"}));
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "'Screen/LevelSelections/LevelsPanel/x' is not named by a decimal"));
}

TEST_F(LevelSelectionTest, ModesStoreTheirValuesAndOpenTheirPanels) {
    // The value 2 is what marks these modes as unlocked; without it modes 3 and 4 would be
    // refused.
    prefs().setInt("UnlockMode3", 2);
    prefs().setInt("UnlockMode4", 2);
    struct Case {
        int mode;
        const char* opens;
        int modeKey;
    };
    // Each row gives the mode asked for, the object that must open and the number kept under
    // "Mode". They differ for mode 3, which is stored as 2.
    const Case cases[] = {{1, "LevelSelections", 1},      {2, "LoadingScreen", 2},
                          {3, "LoadingScreen", 2},        {4, "LoadingScreen", 4},
                          {5, "LevelSelectionRacing", 5}, {6, "LevelSelectionDesert", 6},
                          {7, "LevelSelectionSnow", 7}};
    for (const Case& c : cases) {
        // Choosing a mode closes the mode panel, so the screen is opened afresh for each row.
        LevelSelection* s = open();
        // A value other than 0 is planted so that the reset done by modes 2 to 4 can be told from
        // a level that was 0 anyway.
        SaveData::Instance().CurrentLevel = 5;
        const size_t before = clicks();
        s->playMode(c.mode);
        // ModeID keeps the number that was asked for, even where the "Mode" key holds another one.
        EXPECT_EQ(SaveData::Instance().ModeID(), c.mode);
        EXPECT_EQ(prefs().getInt("Mode"), c.modeKey) << c.mode;
        EXPECT_TRUE(isActive(c.opens)) << c.mode;
        EXPECT_FALSE(isActive("ModeSelection")) << c.mode;
        EXPECT_EQ(clicks(), before + 1) << c.mode;
        if (c.mode >= 2 && c.mode <= 4) {
            EXPECT_EQ(SaveData::Instance().CurrentLevel, 0) << c.mode;
        }
    }
}

TEST_F(LevelSelectionTest, LockedModesAreRefusedButStillStoreTheModeID) {
    // Planted so that a refused mode can be seen to leave the stored one unchanged.
    prefs().setInt("Mode", 6);
    LevelSelection* s = open();
    // 3 and 4 are locked on a fresh install, while 0 and 9 are no modes at all; both kinds are
    // refused in the same way. The mode panel stays open after a refusal, so one visit serves all
    // four, and each press still makes its click.
    for (int mode : {3, 4, 0, 9}) {
        const size_t before = clicks();
        s->playMode(mode);
        EXPECT_EQ(SaveData::Instance().ModeID(), mode);
        EXPECT_EQ(prefs().getInt("Mode"), 6) << mode;
        EXPECT_TRUE(isActive("ModeSelection")) << mode;
        EXPECT_FALSE(isActive("LoadingScreen")) << mode;
        EXPECT_EQ(clicks(), before + 1) << mode;
    }
}

TEST_F(LevelSelectionTest, UnlockedModeThreeRunsAsFreeMode) {
    LevelSelection* s = open();
    // Unlocking stores the value and hides the matching lock at once, without reloading the
    // screen, and mode 4 stays locked.
    s->unlockMode(3);
    EXPECT_FALSE(isActive("mode3Locked"));
    EXPECT_TRUE(isActive("mode4locked"));
    EXPECT_EQ(prefs().getInt("UnlockMode3"), 2);
    SaveData::Instance().CurrentLevel = 4;
    s->playMode(3);
    EXPECT_EQ(SaveData::Instance().CurrentLevel, 0);
    EXPECT_TRUE(isActive("LoadingScreen"));
    // Two keys are written: "Mode" gets 2, the number shared with mode 2, while "playMode" keeps
    // the 3 that was really chosen.
    EXPECT_EQ(prefs().getInt("Mode"), 2);
    EXPECT_EQ(prefs().getInt("playMode"), 3);

    // Mode 7 has no lock, so the call must not leave a stray key in the preferences.
    s->unlockMode(7);
    EXPECT_FALSE(prefs().hasKey("UnlockMode7"));
    s->unlockMode(4);
    EXPECT_EQ(prefs().getInt("UnlockMode4"), 2);
    // The locks stay off on the next visit.
    open();
    // The screen was rebuilt by the second load, so the hidden locks now come from the stored
    // values and not from the earlier calls.
    EXPECT_FALSE(isActive("mode3Locked"));
    EXPECT_FALSE(isActive("mode4locked"));
}

TEST_F(LevelSelectionTest, BackOpensTheWayToTheVehicleSelection) {
    LevelSelection* s = open();
    // Switches on the loading object that was built inactive for the way to the vehicle selection;
    // no scene load is expected here.
    s->BackBtn();
    EXPECT_TRUE(isActive("LoadingScreenPlayerSeletion"));
}

}  // namespace
}  // namespace br
