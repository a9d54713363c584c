// The race scene's level controller: levels and environments by mode, the player, rewards, result panels
// and moving on to the next level.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/sound_managers.h"
#include "audio/sound_objects.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/race_player_control.h"
#include "platform/racing/race_statistics.h"
#include "platform/vehicles/car_controller.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "race/game_manager_race.h"
#include "support/world.h"

namespace br {
namespace {

// Inputs of RaceLevels::load. Tests name the fields they care about and keep these defaults for
// the rest. The levels field is the length of each of the four lists, playable goes to the
// controller's playableLevels, and reward is given to every level.
struct RaceSetup {
    int32_t mode = modes::kRace;
    int32_t levelIndex = 0;
    int levels = 3;
    int32_t playable = 3;
    int32_t reward = 100;
};

/// The level index field of a mode.
int32_t& indexOf(int32_t mode) {
    SaveData& s = SaveData::Instance();
    switch (mode) {
        case modes::kRace:
            return s.RacingTrakCurrentLevel;
        case modes::kDesert:
            return s.CurrentLevelDesert;
        case modes::kSnow:
            return s.CurrentLevelSnow;
        // kMain ends up here, and so does kFree, which has no level list in this scene but still
        // uses CurrentLevel.
        default:
            return s.CurrentLevel;
    }
}

// Reads the stored counter of a mode. It returns a value where indexOf returns a reference,
// because counters are reached through getters and setters while indices are plain fields;
// setCounter is the writing half and must keep the same mapping.
int32_t counterOf(int32_t mode) {
    SaveData& s = SaveData::Instance();
    switch (mode) {
        case modes::kRace:
            return s.LevelRacing();
        case modes::kDesert:
            return s.LevelDesert();
        case modes::kSnow:
            return s.LevelSnow();
        default:
            return s.Level();
    }
}

void setCounter(int32_t mode, int32_t v) {
    SaveData& s = SaveData::Instance();
    // Each case returns the setter's void result, which is legal in a void function and ends the
    // case without a break.
    switch (mode) {
        case modes::kRace:
            return s.setLevelRacing(v);
        case modes::kDesert:
            return s.setLevelDesert(v);
        case modes::kSnow:
            return s.setLevelSnow(v);
        default:
            return s.setLevel(v);
    }
}

// Must agree with the prefixes load uses to name its level objects, since tests find a level as
// prefix plus index, such as "Desert1". kMain plays the Jungle list.
const char* listPrefix(int32_t mode) {
    switch (mode) {
        case modes::kRace:
            return "Race";
        case modes::kDesert:
            return "Desert";
        case modes::kSnow:
            return "Snow";
        default:
            return "Jungle";
    }
}

class RaceLevels : public test::World {
  protected:
    /// Loads a race scene with `s.levels` levels in each of the four lists ("Race0", "Desert1", ...),
    /// the four environments, panels, an opponent car and the player's vehicle.
    gameManagerRace* load(const RaceSetup& s) {
        // Mode and index have to be in the store before the scene loads, because by the time load
        // returns the controller has already chosen and activated its level from them.
        SaveData::Instance().setModeID(s.mode);
        indexOf(s.mode) = s.levelIndex;
        // A new name per call ("Racing1", "Racing2") lets one test load several times, each scene
        // being built from its own setup.
        const std::string scene = "Racing" + std::to_string(++loads_);
        addScene(scene, [s](Scene&) {
            createRaceSoundManager();
            // An opponent's car controller comes first, so only the tag can tell the player's apart.
            GameObject* opponent = GameObject::create("Opponent");
            // Kinematic bodies: the cars stand still without ground under them.
            opponent->addComponent<Rigidbody>()->setKinematic(true);
            opponent->addComponent<CarController>();
            // The opponent holds rank 1, so a controller reading the wrong car's statistics would
            // turn the lost race below into a win.
            opponent->addComponent<RaceStatistics>()->rank = 1;
            GameObject* player = GameObject::create("PlayerCar");
            player->setTag("Player1");
            player->addComponent<Rigidbody>()->setKinematic(true);
            player->addComponent<CarController>();
            player->addComponent<RaceStatistics>()->isPlayer = true;
            player->addComponent<RacePlayerControl>();

            auto* m = GameObject::create("gameManagerRace")->addComponent<gameManagerRace>();
            m->playableLevels = s.playable;
            auto list = [&](const char* prefix, std::vector<RaceLevel_Data>& out) {
                for (int i = 0; i < s.levels; ++i) {
                    GameObject* g = GameObject::create(prefix + std::to_string(i));
                    // Levels start inactive, so one found active later was activated by the
                    // controller.
                    g->setActive(false);
                    out.push_back({g, false, s.reward});
                }
            };
            list("Race", m->Levels);
            list("Jungle", m->LevelsJangle);
            list("Desert", m->LevelsDesert);
            list("Snow", m->LevelsSnow);
            // Unlike the levels, the environments start active, so the controller has to switch
            // off the three that do not belong to the mode.
            m->RaceLevelObject = GameObject::create("RaceLevelObject");
            m->JangleLevel = GameObject::create("JangleLevel");
            m->DesertLevel = GameObject::create("DesertLevel");
            m->SnowLevel = GameObject::create("SnowLevel");
            for (const char* name : {"CompletePanal", "FailedPanal", "CompleteText", "LoadingBackGamePlay",
                                     "LoadingBackModeSeletion"})
                GameObject::create(name)->setActive(false);
            m->CompletePanal = findAnyByName("CompletePanal");
            m->FailedPanal = findAnyByName("FailedPanal");
            m->CompleteText = findAnyByName("CompleteText");
            m->LoadingBackGamePlay = findAnyByName("LoadingBackGamePlay");
            m->LoadingBackModeSeletion = findAnyByName("LoadingBackModeSeletion");
        });
        loadNow(scene);
        frames(1);
        return gameManagerRace::instance();
    }

    RaceStatistics* playerStats() { return find("PlayerCar")->getComponent<RaceStatistics>(); }
    int coins() { return prefs().getInt("coins", 0); }

  private:
    int loads_ = 0;
};

// Index 1 of three levels has a neighbour on each side, so the checks cover the removal of levels
// both before and after the chosen one.
TEST_F(RaceLevels, EachModeActivatesItsOwnLevelAndEnvironmentOnly) {
    struct Case {
        int32_t mode;
        const char* environment;
        int janfleLines;
    };
    for (const Case c : {Case{modes::kMain, "JangleLevel", 3}, Case{modes::kRace, "RaceLevelObject", 0},
                         Case{modes::kDesert, "DesertLevel", 0}, Case{modes::kSnow, "SnowLevel", 0}}) {
        SCOPED_TRACE(c.mode);
        gameManagerRace* m = load({.mode = c.mode, .levelIndex = 1});
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->index, 1);
        for (const char* env : {"JangleLevel", "RaceLevelObject", "DesertLevel", "SnowLevel"})
            EXPECT_EQ(isActive(env), std::string(env) == c.environment) << env;
        const std::string own = listPrefix(c.mode);
        EXPECT_TRUE(isActive(own + "1"));
        EXPECT_EQ(find(own + "0"), nullptr) << "the other levels of the mode are destroyed";
        EXPECT_EQ(find(own + "2"), nullptr);
        // Lists of the other modes are left alone.
        const std::string other = c.mode == modes::kRace ? "Desert" : "Race";
        EXPECT_NE(find(other + "0"), nullptr);
        EXPECT_FALSE(isActive(other + "1"));
        EXPECT_TRUE(log.contains("active level is :1"));
        EXPECT_EQ(log.count("enter Janfle Level For"), c.janfleLines);
        // Emptied for the next mode, as the expected line counts are per load.
        log.clear();
    }
}

TEST_F(RaceLevels, StartLogsTheLevelAndRunsTimeWhateverTheMode) {
    // Time is stopped and sound paused before the load, so the values checked below can only come
    // from the controller's start.
    Time::setTimeScale(0.0f);
    AudioListener::setPaused(true);
    gameManagerRace* m = load({.mode = modes::kFree, .levelIndex = 4});
    EXPECT_EQ(gameManagerRace::instance(), m);
    EXPECT_TRUE(log.contains("CurrentLevel is 4"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::paused());
    // No mode of the race scene: every level stays, none is activated.
    for (const char* name : {"Race0", "Jungle0", "Desert0", "Snow0"}) {
        EXPECT_NE(find(name), nullptr);
        EXPECT_FALSE(isActive(name));
    }
    // Longer than the two seconds after which the other modes have found their player.
    seconds(2.5);
    EXPECT_FALSE(m->Player) << "no player is looked for outside the race scene's modes";
}

// With three levels the valid indices are 0 to 2. Index 7 falls back to 0, which is also written
// back to the mode's field in the store, and an error is logged.
TEST_F(RaceLevels, AnIndexOutsideTheListPlaysTheFirstLevel) {
    gameManagerRace* m = load({.mode = modes::kDesert, .levelIndex = 7});
    EXPECT_EQ(m->index, 0);
    EXPECT_EQ(SaveData::Instance().CurrentLevelDesert, 0);
    EXPECT_TRUE(isActive("Desert0"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "is not in its list of 3 levels"));
}

TEST_F(RaceLevels, ThePlayerIsFoundTwoSecondsAfterTheStart) {
    for (int32_t mode : {modes::kRace, modes::kMain, modes::kDesert, modes::kSnow}) {
        SCOPED_TRACE(mode);
        gameManagerRace* m = load({.mode = mode});
        // 1.9 s and then 2.1 s in total bracket the two-second delay from both sides.
        seconds(1.9);
        EXPECT_FALSE(m->Player);
        seconds(0.2);
        ASSERT_TRUE(m->Player);
        EXPECT_EQ(m->Player->name(), "PlayerCar") << "the Player1 car, not the opponent's";
    }
}

TEST_F(RaceLevels, AWonRacePaysOnceAndOpensTheCompletionPanelInTwoSteps) {
    prefs().setInt("coins", 40);
    gameManagerRace* m = load({.mode = modes::kSnow, .reward = 250});
    // The player must have been found before the race ends; until then LevelCongrationPanal does
    // nothing, as a later test shows.
    seconds(2.1);
    playerStats()->rank = 1;
    m->LevelCongrationPanal();
    // The balance of 40 plus the reward of 250 is paid at once, before either step of the panel.
    EXPECT_EQ(coins(), 290);
    EXPECT_TRUE(log.contains("Complete is  290"));
    EXPECT_FALSE(isActive("PlayerCar")) << "the player's vehicle is hidden";
    EXPECT_TRUE(SoundManagers::instance()->bgmAudio()->mute);
    EXPECT_FALSE(isActive("CompleteText"));
    // The steps are about one second apart: the text is up at 1.05 s, and the panel follows by
    // 2.05 s together with the analytics event.
    seconds(1.05);
    EXPECT_TRUE(isActive("CompleteText"));
    EXPECT_FALSE(isActive("CompletePanal"));
    EXPECT_EQ(analytics.count("LevelComplete"), 0);
    seconds(1.0);
    EXPECT_TRUE(isActive("CompletePanal"));
    EXPECT_FALSE(isActive("FailedPanal"));
    EXPECT_EQ(analytics.count("LevelComplete"), 1);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "result panels leave time running";

    // The opponent counter reporting the same win again: the panel routine runs again, no second pay.
    m->LevelComplete();
    // The event count rises to 2, which proves the routine really ran again, while the balance
    // stays at 290.
    seconds(2.1);
    EXPECT_EQ(analytics.count("LevelComplete"), 2);
    EXPECT_EQ(coins(), 290);
}

TEST_F(RaceLevels, ALostRaceOpensTheFailedPanelAndPaysNothing) {
    gameManagerRace* m = load({.mode = modes::kRace});
    seconds(2.1);
    playerStats()->rank = 3;
    m->LevelCongrationPanal();
    // No time passes between the call and this check: losing opens its panel immediately, without
    // the two steps of a win.
    EXPECT_TRUE(isActive("FailedPanal"));
    EXPECT_FALSE(isActive("PlayerCar"));
    EXPECT_TRUE(SoundManagers::instance()->bgmAudio()->mute);
    // Long enough for the two steps of a win to have finished, had they been started by mistake.
    seconds(2.5);
    EXPECT_FALSE(isActive("CompletePanal"));
    EXPECT_EQ(coins(), 0);
    EXPECT_FALSE(m->won());
}

TEST_F(RaceLevels, TheRaceEndingBeforeThePlayerIsFoundDoesNothing) {
    gameManagerRace* m = load({.mode = modes::kRace});
    // Rank 1 would be a win, so the only thing holding back the reward, the mute and the panels is
    // that Player is not set yet.
    playerStats()->rank = 1;
    m->LevelCongrationPanal();
    seconds(1.5);  // the player is not found until 2 s
    EXPECT_TRUE(isActive("PlayerCar"));
    EXPECT_FALSE(isActive("FailedPanal"));
    EXPECT_FALSE(isActive("CompleteText"));
    EXPECT_EQ(coins(), 0);
    EXPECT_FALSE(SoundManagers::instance()->bgmAudio()->mute);
}

TEST_F(RaceLevels, ANoCoinRewardStillLogsTheTotalAndOpensThePanel) {
    prefs().setInt("coins", 75);
    gameManagerRace* m = load({.mode = modes::kDesert, .reward = 0});
    // Called directly, without waiting for the player: unlike LevelCongrationPanal, this path runs
    // to its end with Player unset.
    m->LevelComplete();
    EXPECT_TRUE(log.contains("Complete is  75"));
    seconds(2.1);
    EXPECT_TRUE(isActive("CompletePanal"));
}

// One press of Next. The index counts from 0 while counter is the number of open levels, so
// counter 3 means indices 0 to 2 are open. Winning index 2 then moves to index 3 and raises the
// counter to 4; with counter 6, index 3 was open already and the counter stays.
struct NextCase {
    const char* name;
    int32_t mode;
    int32_t playable;
    int32_t counter;
    int32_t index;
    bool win;
    int32_t wantIndex;
    int32_t wantCounter;
};

class RaceNext : public RaceLevels, public ::testing::WithParamInterface<NextCase> {};

TEST_P(RaceNext, NextMovesOnOnlyFromAWonLevelAndOpensOneMore) {
    const NextCase& c = GetParam();
    setCounter(c.mode, c.counter);
    gameManagerRace* m =
        load({.mode = c.mode, .levelIndex = c.index, .levels = c.playable, .playable = c.playable});
    seconds(2.1);
    playerStats()->rank = c.win ? 1 : 2;
    m->LevelCongrationPanal();
    m->NextBtn();
    EXPECT_EQ(indexOf(c.mode), c.wantIndex);
    EXPECT_EQ(counterOf(c.mode), c.wantCounter);
    // The mode's index tells whether Next moved on. A replay, after a loss or on the last playable
    // level, must leave no level key behind, which is why the key's presence has to equal this
    // flag.
    const bool moved = c.wantIndex != c.index;
    EXPECT_EQ(prefs().hasKey(keys::levelId(c.wantIndex)), moved);
    if (moved) {
        EXPECT_EQ(prefs().getInt(keys::levelId(c.wantIndex), 0), 2);
        EXPECT_EQ(m->LevelValue, c.wantIndex);
    }
    // The race mode logs this line only after a win. The other modes log it after a loss too, so
    // the line does not prove that the index moved: DesertLostReplays logs it and stays at 1.
    EXPECT_EQ(log.contains("Next Level is true"), c.win || c.mode != modes::kRace);
    EXPECT_TRUE(isActive("LoadingBackGamePlay"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// The lambda turns each case's name into the test's suffix, so names must be unique and hold only
// letters, digits and underscores. The cases with index 5 of 6 playable levels check that the last
// level repeats instead of running past the end.
INSTANTIATE_TEST_SUITE_P(
    Modes, RaceNext,
    ::testing::Values(
        // The race counter rises by one like the others: winning level 2 opens level 3, no further.
        NextCase{"RaceWonOpensTheNextLevel", modes::kRace, 10, 3, 2, true, 3, 4},
        NextCase{"RaceWonOldLevelKeepsCounter", modes::kRace, 10, 6, 2, true, 3, 6},
        NextCase{"RaceLostReplays", modes::kRace, 10, 3, 2, false, 2, 3},
        NextCase{"DesertWon", modes::kDesert, 6, 2, 1, true, 2, 3},
        NextCase{"DesertLostReplays", modes::kDesert, 6, 2, 1, false, 1, 2},
        NextCase{"SnowLastLevelReplays", modes::kSnow, 6, 6, 5, true, 5, 6},
        NextCase{"MudLastLevelReplays", modes::kMain, 6, 6, 5, true, 5, 6},
        NextCase{"DesertLastLevelReplays", modes::kDesert, 6, 6, 5, true, 5, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceLevels, WithEveryRaceLevelOpenNextPicksAnyLevelButTheLast) {
    std::set<int32_t> picked;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        setCounter(modes::kRace, 10);
        gameManagerRace* m = load({.mode = modes::kRace, .levelIndex = 9, .levels = 10, .playable = 10});
        // Seeded after the load and before NextBtn, so that each of the 40 passes makes its choice
        // from a different, repeatable seed.
        m->seedRandom(seed);
        seconds(2.1);
        playerStats()->rank = 1;
        m->NextBtn();
        const int32_t next = SaveData::Instance().RacingTrakCurrentLevel;
        EXPECT_GE(next, 0);
        // Ten levels are open, with indices 0 to 9, and the choice covers the first nine; 9, the
        // level just played, is never picked.
        EXPECT_LE(next, 8);
        picked.insert(next);
        // With all ten levels open the counter is at its ceiling, and Next must not raise it to
        // 11.
        EXPECT_EQ(SaveData::Instance().LevelRacing(), 10);
    }
    // Forty draws over nine levels have to hit at least five different ones, which a constant or
    // barely varying choice would not.
    EXPECT_GE(picked.size(), 5u) << "the choice is spread over the open levels";
}

TEST_F(RaceLevels, BackGoesToTheModeSelectionWithTimeRunning) {
    gameManagerRace* m = load({.mode = modes::kDesert});
    // Stopped after the load, because the controller's start sets the scale back to 1 and would
    // hide whether BackLevelSelection does so.
    Time::setTimeScale(0.0f);
    m->BackLevelSelection();
    EXPECT_TRUE(isActive("LoadingBackModeSeletion"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // 1 is the fresh-install value, as this test never sets the counter.
    EXPECT_EQ(SaveData::Instance().LevelDesert(), 1) << "leaving unlocks nothing";
}

}  // namespace
}  // namespace br
