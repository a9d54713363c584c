/*
 * Plays missions in a small test scene and checks the outcome through object states, texts, coins,
 * level counters, stored keys and analytics counts. A test sets the fixture fields and save data
 * that the scene start depends on, calls startMission(), then moves time on with frames() or
 * seconds() and calls the controller's methods directly. Steps that come a second later are
 * checked after 1.05 s, just past the moment they are due. The failure and pause panels set the
 * time scale to 0, so a test that wants to see what follows must first set it back to 1.
 */
#include <set>

#include "missions/mission_fixture.h"
#include "progress/prefs.h"

namespace br::test {
namespace {

using Controller = MissionWorld;

TEST(LevelTimerText, FormatsTruncatedMinutesAndSeconds) {
    // Both parts are cut toward zero, not rounded: 59.9 gives 59 seconds, and -0.5 gives 0 without
    // a sign. Below zero the minutes stay 00 and the sign lands in the seconds, so -1 reads
    // 00:-01. Minutes don't roll over into hours, so 3600 reads 60:00.
    struct Case {
        float time;
        const char* text;
    } cases[] = {{119.0f, "01:59"}, {125.0f, "02:05"},  {59.9f, "00:59"}, {0.0f, "00:00"},
                 {-1.0f, "00:-01"}, {3600.0f, "60:00"}, {-0.5f, "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(levelTimerText(c.time), c.text) << c.time;
}

TEST_F(Controller, SceneStartPlacesTheChosenVehicleAndCharacterAndShowsTheTimerAtOnce) {
    SaveData::Instance().setFinalPlayer(1);
    SaveData::Instance().CurrentLevel = 2;
    // A granted try is used up by the scene start: the key must read 0 afterwards. Reading it with
    // a default of -1 tells a stored 0 from a key that is missing.
    prefs().setInt("AllPlayers1", keys::kTryGranted);
    startMission();
    frames(1);
    // The first second is taken off in the first frame, so the text already reads 01:59 and not a
    // blank or a full two minutes.
    EXPECT_EQ(gc()->timeText(), "01:59");
    EXPECT_EQ(textOf("Timer_txt"), "01:59");
    EXPECT_FALSE(isActive("Timer"));
    EXPECT_TRUE(isActive("OffRoad4x4"));
    EXPECT_FALSE(isActive("carController"));
    EXPECT_EQ(prefs().getInt("AllPlayers1", -1), 0);
    EXPECT_EQ(analytics.count("GamePlay"), 1);
    ASSERT_TRUE(gc()->Activeplayer);
    EXPECT_EQ(gc()->Activeplayer->name(), "Vehicle1");
    EXPECT_NEAR(gc()->Activeplayer->transform().position().x, 20.0f, 0.2f);
    // The vehicle that was not chosen is looked for only after a second frame, when its removal
    // has taken effect.
    frames(1);
    EXPECT_EQ(find("Vehicle0"), nullptr);
    EXPECT_FALSE(car()->enabled());
    EXPECT_NEAR(find("characterPlayer")->transform().position().x, 1.0f, 1e-4f);
    // The character is switched off for half a second, then back on.
    EXPECT_FALSE(isActive("characterController"));
    seconds(0.55);
    EXPECT_TRUE(isActive("characterController"));
}

// Index 6 is the first that uses the second starting place (x = 2 instead of 1), so eight levels
// are needed for it to exist. Vehicle 9 isn't in the list: the mission still starts, with
// Vehicle0, and the error log names the number asked for.
TEST_F(Controller, CharacterStartsAtTheSecondPlaceFromLevelSixAndAVehicleOutsideTheListFallsBack) {
    levelCount = 8;
    SaveData::Instance().CurrentLevel = 6;
    SaveData::Instance().setFinalPlayer(9);
    startMission();
    frames(2);
    EXPECT_NEAR(find("characterPlayer")->transform().position().x, 2.0f, 1e-4f);
    ASSERT_TRUE(gc()->Activeplayer);
    EXPECT_EQ(gc()->Activeplayer->name(), "Vehicle0");
    EXPECT_TRUE(log.contains(LogLevel::Error, "chosen vehicle 9"));
}

TEST_F(Controller, TimerTurnsRedAtFifteenStaysRedAndExpiresOnce) {
    // With 17 the steps fall on whole numbers: the first frame leaves 16, one second later 15
    // turns the text red, and 15 more seconds reach 0.
    levelTime = 17.0f;
    startMission();
    frames(1);  // 16
    EXPECT_EQ(textOf("Timer_txt"), "00:16");
    EXPECT_FALSE(find("Timer_txt")->getComponent<Text>()->color == (Color{1, 0, 0, 1}));
    seconds(1.0);  // 15
    EXPECT_EQ(textOf("Timer_txt"), "00:15");
    Color red{1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(find("Timer_txt")->getComponent<Text>()->color == red);
    // Both are switched on by hand so that the checks after expiry can tell "left alone" from "was
    // off anyway".
    find("truckSound")->setActive(true);
    car()->setEnabled(true);
    seconds(15.0);  // 0: expired
    EXPECT_EQ(textOf("Timer_txt"), "00:00");
    EXPECT_TRUE(isActive("levelFailedText"));
    EXPECT_TRUE(find("Timer_txt")->getComponent<Text>()->color == red);
    // Expiry leaves the vehicle drivable and its sound on.
    EXPECT_TRUE(isActive("truckSound"));
    EXPECT_TRUE(car()->enabled());
    seconds(1.05);
    EXPECT_TRUE(isActive("LevelFailed"));
    EXPECT_FALSE(isActive("levelFailedText"));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // The failure panel has stopped time. It has to run again here, or the next three seconds
    // could not show a second expiry or a timer that counts on below zero.
    Time::setTimeScale(1.0f);
    seconds(3.0);
    EXPECT_EQ(analytics.count("LevelFailed"), 1);
    EXPECT_EQ(textOf("Timer_txt"), "00:00");
}

TEST_F(Controller, ATimeThatIsNotWholeNeverExpiresAndAPausedTimerHolds) {
    // Counting down in whole seconds, 3.5 goes to 0.5 and then to -0.5 and never equals 0. Six
    // seconds are enough to pass that point.
    levelTime = 3.5f;
    startMission();
    seconds(6.0);
    EXPECT_FALSE(isActive("levelFailedText"));
    EXPECT_EQ(analytics.count("LevelFailed"), 0);
    gc()->TimerPaused = true;
    const float held = gc()->LevelTime;
    seconds(2.0);
    // An exact comparison is right here: a paused timer does no arithmetic, so the float must be
    // the same bit for bit.
    EXPECT_EQ(gc()->LevelTime, held);
}

// The parameters are, in order: isRewardBase, coinReward, the coins expected to be paid, whether
// the coins object shows, and whether the double button shows.
class RewardCase : public MissionWorld,
                   public testing::WithParamInterface<std::tuple<bool, int, int, bool, bool>> {};

TEST_P(RewardCase, PaysShowsAndHidesAsTheRecordSays) {
    auto [rewardBase, reward, paid, coinsShown, doubleShown] = GetParam();
    levelCount = 1;
    // The hook is set before startMission() and edits the record of level 0, the only level here.
    // The two values are captured by name with an initialiser because C++17 doesn't let a lambda
    // capture structured bindings directly.
    extra = [&, rewardBase = rewardBase, reward = reward] {
        auto& r = findAnyByName("GameController")->getComponent<GameController>()->levels[0];
        r.isRewardBase = rewardBase;
        r.coinReward = reward;
    };
    startMission();
    frames(1);
    // Starting from 7 rather than 0 shows that the reward is added to the balance: 7 + 100 = 107,
    // while a reward of 0 or -5 leaves 7.
    SaveData::Instance().setCoins(7);
    gc()->levelCompleted();
    EXPECT_EQ(SaveData::Instance().Coins(), 7 + paid);
    EXPECT_EQ(isActive("gameCompleteRewardCoinsObj"), coinsShown);
    EXPECT_EQ(isActive("doubleRewardBtn"), doubleShown);
    if (paid > 0) {
        EXPECT_EQ(textOf("levelCompleteReward"), std::to_string(reward));
    }
}

// The double button follows isRewardBase alone, even with nothing to double. The coins object also
// needs a reward above 0, and a negative reward takes nothing away.
INSTANTIATE_TEST_SUITE_P(Controller, RewardCase,
                         testing::Values(std::make_tuple(true, 100, 100, true, true),
                                         std::make_tuple(true, 0, 0, false, true),
                                         std::make_tuple(true, -5, 0, false, true),
                                         std::make_tuple(false, 100, 0, false, false)));

class UnlockCase : public MissionWorld, public testing::WithParamInterface<std::tuple<int, int, int, int>> {};

// (mode, counter, index, counter after completion) with 10 playable levels.
TEST_P(UnlockCase, OpensTheNextLevelOnlyFromTheHighestOpenOne) {
    // The counter is a count of open levels while the index starts at 0, so the highest open level
    // has index counter - 1. With counter 3, finishing index 2 gives 4, but finishing index 0
    // leaves 3.
    auto [mode, counter, index, after] = GetParam();
    levelCount = 10;
    SaveData& save = SaveData::Instance();
    save.setLevel(counter);
    save.setLevelDesert(counter);
    save.setLevelSnow(counter);
    save.CurrentLevel = save.CurrentLevelDesert = save.CurrentLevelSnow = index;
    startMission(mode);
    frames(1);
    gc()->levelCompleted();
    const int32_t got = mode == modes::kDesert ? save.LevelDesert()
                        : mode == modes::kSnow ? save.LevelSnow()
                                               : save.Level();
    EXPECT_EQ(got, after);
    seconds(1.05);
    EXPECT_TRUE(isActive("LevelComplete"));
    EXPECT_EQ(analytics.count("LevelComplete"), 1);
    EXPECT_EQ(prefs().getInt("PhoneCall", -1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Controller, UnlockCase,
    testing::Values(std::make_tuple(modes::kMain, 3, 2, 4),    // highest open: opens the next
                    std::make_tuple(modes::kMain, 3, 0, 3),    // a lower level: nothing
                    std::make_tuple(modes::kMain, 9, 8, 10),   // level 8 opens the last
                    std::make_tuple(modes::kMain, 10, 9, 11),  // the last: playable + 1
                    std::make_tuple(modes::kMain, 11, 9, 11),  // beyond: nothing
                    std::make_tuple(modes::kDesert, 1, 0, 2), std::make_tuple(modes::kSnow, 2, 1, 3)));

// Completion in free mode still shows its text, but the balance stays at 5 and the main counter at
// its starting 1.
TEST_F(Controller, FreeDrivingPaysAndOpensNothing) {
    SaveData::Instance().setCoins(5);
    startMission(modes::kFree);
    frames(1);
    gc()->levelCompleted();
    EXPECT_EQ(SaveData::Instance().Coins(), 5);
    EXPECT_EQ(SaveData::Instance().Level(), 1);
    EXPECT_TRUE(isActive("levelCompleteText"));
}

TEST_F(Controller, NextMovesOnWhileALevelIsClosedThenPicksAnyButTheLast) {
    levelCount = 10;
    SaveData& save = SaveData::Instance();
    save.setLevel(4);
    save.CurrentLevel = 3;
    startMission();
    frames(1);
    gc()->NextBtn();
    EXPECT_EQ(save.CurrentLevel, 4);
    EXPECT_TRUE(isActive("LoadingScreen"));
    // With all ten levels open the next one is drawn at random from indices 0 to 8. If the nine
    // are equally likely, the chance that 200 draws miss 0 or miss 8 is about 2 * (8/9)^200, or
    // one in ten billion, so the checks on both ends hold in practice.
    save.setLevel(10);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        save.CurrentLevel = 8;
        gc()->NextBtn();
        seen.insert(save.CurrentLevel);
    }
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 8);
    EXPECT_GT(seen.size(), 5u);
}

// Leaving out the last level would leave nothing to draw from when there is just one, so the index
// must stay 0.
TEST_F(Controller, NextWithOnePlayableLevelStaysOnIt) {
    levelCount = 1;
    SaveData::Instance().setLevel(2);
    startMission();
    frames(1);
    gc()->NextBtn();
    EXPECT_EQ(SaveData::Instance().CurrentLevel, 0);
}

TEST_F(Controller, DoubleRewardShowsTwiceAndPaysTheRewardOnceMore) {
    startMission();
    frames(1);
    SaveData::Instance().setCoins(0);
    gc()->levelCompleted();
    // Completion has already paid 100. Doubling adds the same 100 again and not the 200 it
    // displays, which gives a balance of 200.
    gc()->doubleTheReward();
    EXPECT_EQ(textOf("levelCompleteReward"), "200");
    EXPECT_EQ(SaveData::Instance().Coins(), 200);
    EXPECT_FALSE(isActive("doubleRewardBtn"));
}

// The first report decides the level. Failures and a second completion that come before the panel
// opens change neither the panel nor the counts.
TEST_F(Controller, OneLevelEndsOnceWhateverReportsFollow) {
    startMission();
    frames(1);
    gc()->levelCompleted();
    gc()->levelFail();
    gc()->levelFail();
    gc()->levelCompleted();
    seconds(1.05);
    EXPECT_TRUE(isActive("LevelComplete"));
    EXPECT_FALSE(isActive("LevelFailed"));
    EXPECT_FALSE(isActive("levelFailedText"));
    EXPECT_EQ(analytics.count("LevelComplete"), 1);
    EXPECT_EQ(analytics.count("LevelFailed"), 0);
}

TEST_F(Controller, RepeatedFailuresRunOneSequence) {
    startMission();
    frames(1);
    gc()->levelFail();
    seconds(0.5);
    // The second report lands in the middle of the first sequence. The panel must still open on
    // the first one's schedule, by 1.1 s; a sequence started afresh would need until about 1.5 s.
    gc()->levelFail();
    EXPECT_FALSE(car()->enabled());
    EXPECT_FALSE(isActive("truckSound"));
    seconds(0.6);
    EXPECT_TRUE(isActive("LevelFailed"));
    // Time runs again long enough for a second sequence, had one been started, to finish and raise
    // the count to 2.
    Time::setTimeScale(1.0f);
    seconds(1.5);
    EXPECT_EQ(analytics.count("LevelFailed"), 1);
}

TEST_F(Controller, PauseStopsTimeAndClearsTheDeclinedCall) {
    startMission();
    frames(1);
    // The value 1 is what DeclineCall() stores. Pausing must put it back to 0.
    prefs().setInt("PhoneCall", 1);
    gc()->gamePause();
    EXPECT_EQ(prefs().getInt("PhoneCall", -1), 0);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(isActive("PauseMenu"));
    EXPECT_EQ(analytics.count("GamePause"), 1);
    const float t = gc()->LevelTime;
    seconds(2.0);
    EXPECT_EQ(gc()->LevelTime, t);
    gc()->resume();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(isActive("PauseMenu"));
}

TEST_F(Controller, ActiveLevelShowsTheCurrentLevelAndDestroysTheOthers) {
    SaveData::Instance().CurrentLevel = 1;
    startMission();
    frames(1);
    gc()->ActiveLevel();
    // Removal of the other levels shows only after a frame. Level1Task must survive it, since
    // activeLevelTask() switches it on later.
    frames(1);
    EXPECT_TRUE(isActive("Level1Object"));
    EXPECT_EQ(find("Level0Object"), nullptr);
    EXPECT_EQ(find("Level2Task"), nullptr);
    EXPECT_NE(find("Level1Task"), nullptr);
    EXPECT_EQ(textOf("Mode2AllLevelsObjective"), "Objective Level1");
    EXPECT_TRUE(isActive("ObjectivePanel"));
    EXPECT_EQ(gc()->levelID, 1);
    gc()->activeLevelTask();
    EXPECT_TRUE(isActive("Level1Task"));
}

TEST_F(Controller, DesertAndSnowListsActivateTheirOwnLevelWithoutObjective) {
    SaveData::Instance().CurrentLevelSnow = 2;
    startMission(modes::kSnow);
    frames(1);
    gc()->ActiveLevelSnow();
    frames(1);
    EXPECT_TRUE(isActive("Snow2Object"));
    EXPECT_EQ(find("Snow0Object"), nullptr);
    EXPECT_FALSE(isActive("OffRoad4x4"));
    EXPECT_FALSE(isActive("ObjectivePanel"));
    EXPECT_EQ(gc()->levelID, 2);
}

TEST_F(Controller, FreeModeSwitchesItsObjects) {
    prefs().setInt("Mode", modes::kFree);
    startMission(modes::kFree);
    frames(1);
    EXPECT_FALSE(isActive("freeModeObject"));
    EXPECT_TRUE(isActive("freeModeStart"));
}

TEST_F(Controller, RespawnPutsTheVehicleAtTheLastCheckpoint) {
    startMission();
    frames(1);
    GameObject* v = gc()->Activeplayer.get();
    auto* td = v->addComponent<truckDetection>();
    // Called while Checkpoint is still unset, this must return without touching the missing
    // object.
    gc()->reSpwanPlayerBtn1();  // no checkpoint yet: nothing
    GameObject* cp = GameObject::create("cp");
    cp->transform().setPosition({30.0f, 1.0f, 40.0f});
    cp->transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    td->Checkpoint = cp;
    // Respawning is tried from stopped time, so the button has to restore the scale as well as
    // move and turn the vehicle.
    Time::setTimeScale(0.0f);
    gc()->reSpwanPlayerBtn();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_NEAR(glm::distance(v->transform().position(), glm::vec3(30.0f, 1.0f, 40.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(v->transform().eulerAngles().y, 90.0f, 0.1f);
}

TEST_F(Controller, DeclineCallsAgainAfterFifteenSecondsAndALaterAcceptReloadsStraightIntoTheCall) {
    startMission();
    seconds(1.05);
    EXPECT_TRUE(isActive("phoneCallPanel"));
    gc()->DeclineCall();
    EXPECT_FALSE(isActive("Levels"));
    EXPECT_TRUE(isActive("touchControlsCanvas"));
    EXPECT_EQ(prefs().getInt("PhoneCall", 0), 1);
    // 14.9 s and then 0.2 s more bracket the fifteen-second delay from both sides.
    seconds(14.9);
    EXPECT_FALSE(isActive("PhoneCall"));
    seconds(0.2);
    EXPECT_TRUE(isActive("PhoneCall"));
    gc()->AccecpCall();
    EXPECT_TRUE(find("fakeCharacter")->getComponent<Animator>()->getBool("call"));
    EXPECT_TRUE(isActive("fakeCharacter"));
    EXPECT_FALSE(isActive("characterPlayer"));
    // The handle turns empty when its object is destroyed, which a plain pointer could not show.
    Handle<GameObject> before(find("GameController"));
    seconds(0.25);
    // The scene was loaded again: a new controller (where the old one was in memory, maybe), and the
    // call is taken without the panel.
    EXPECT_FALSE(before);
    EXPECT_NE(find("GameController"), nullptr);
    seconds(1.05);
    EXPECT_FALSE(isActive("phoneCallPanel"));
    EXPECT_TRUE(isActive("fakeCharacter"));
    EXPECT_TRUE(isActive("touchControlsCanvas"));
}

TEST_F(Controller, ButtonsLeaveTheLevel) {
    startMission();
    frames(1);
    // Time is stopped as if from a pause; restart() must set it running again before the scene
    // loads.
    Time::setTimeScale(0.0f);
    gc()->restart();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(isActive("LoadingScreen"));
    gc()->mainMenu();
    EXPECT_TRUE(isActive("LoadingBAckMainMenu"));
    gc()->OKbtn();
    frames(1);
    EXPECT_EQ(activeScene(), "PlayerSelection");
}

}  // namespace
}  // namespace br::test
