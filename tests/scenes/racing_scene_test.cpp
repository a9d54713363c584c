// The race scene: each mode's level in its environment, the grid, the HUD, a race run to its result panel
// and on to the next level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "missions/mission_triggers.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/loudness.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/ai_driver.h"
#include "platform/racing/course_line.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_player_control.h"
#include "platform/racing/race_statistics.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/input.h"
#include "platform/ui/mini_map.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_reset.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/mobile_controller_setting.h"
#include "platform/vehicles/vehicle_sound.h"
#include "platform/world/world_map.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "race/game_manager_race.h"
#include "race/race_guide.h"
#include "race/race_hud.h"
#include "scenes/build_list.h"
#include "scenes/race_content.h"
#include "scenes/racing_scene.h"
#include "scenes/ui_helpers.h"
#include "support/world.h"

namespace br {
namespace {

// Fixture shared by all race tests, also as the base of the parameterized ones. Its helpers look
// objects up on each call instead of storing them, because several tests load the scene more than
// once.
class RacingScene : public test::World {
  protected:
    RacingScene() { registerScenes(rt().scenes()); }

    // Takes the full path because CompletePanal and FailedPanal each have a NextBtn, and a search
    // by name could press the wrong one. A missing object or Button gives false, so the caller's
    // ASSERT reports it instead of a crash.
    bool clickPath(const char* path) {
        GameObject* g = GameObject::find(path);
        Button* b = g ? g->getComponent<Button>() : nullptr;
        return b && b->click();
    }

    /// Loads the race scene for `mode` and level `index` (0-based) and runs its first frame.
    void race(int32_t mode, int32_t index) {
        // Mode and level are written before the load because the scene is built from them. Each
        // mode keeps its own level field, and only the field of the chosen mode is touched.
        SaveData& s = SaveData::Instance();
        s.setModeID(mode);
        if (mode == modes::kRace) s.RacingTrakCurrentLevel = index;
        if (mode == modes::kDesert) s.CurrentLevelDesert = index;
        if (mode == modes::kSnow) s.CurrentLevelSnow = index;
        if (mode == modes::kMain) s.CurrentLevel = index;
        loadNow("Racing");
        frames(1);
    }

    // Dereferences without a check, so race() must have loaded the scene first.
    RaceManager& manager() { return *find("RaceManager")->getComponent<RaceManager>(); }
    // Searches by tag and can come back null once the car is hidden at the finish. A test that
    // needs the car after that keeps a handle taken earlier.
    GameObject* player() { return GameObject::findWithTag("Player1"); }
    const RaceLevelEntry& level(int32_t mode, int32_t index) {
        return raceLevelsOf(raceContent(), mode)->levels[static_cast<size_t>(index)];
    }

    /// Stands `car` on the course `s` metres along it, at rest, facing along it (or against it).
    void standOnCourse(GameObject* car, float s, bool backwards = false) {
        // Yaw is measured from +z towards +x, hence atan2(x, z): a course heading along +x gives
        // 90 degrees, along +z gives 0. The metre of height lets the car drop onto the road
        // instead of starting inside it.
        const CourseLine& course = manager().course;
        glm::vec3 dir = course.directionAt(s);
        if (backwards) dir = -dir;
        car->transform().setPosition(course.pointAt(s) + glm::vec3(0.0f, 1.0f, 0.0f));
        car->transform().setEulerAngles({0.0f, glm::degrees(std::atan2(dir.x, dir.z)), 0.0f});
        // Moving the transform does not stop the body. Without clearing both velocities the car
        // would leave its new place with its earlier speed and spin.
        if (auto* rb = car->getComponent<Rigidbody>()) {
            rb->setVelocity(glm::vec3(0.0f));
            rb->setAngularVelocity(glm::vec3(0.0f));
        }
    }
    RaceStatistics& you() { return *player()->getComponent<RaceStatistics>(); }
    RaceGuide& guide() { return *find("RaceGuide")->getComponent<RaceGuide>(); }

    /// Takes the player's vehicle through every gate of the race in order, as fast as the kit can see.
    void teleportThroughTheRace() {
        // Needs a race that is already running; callers first let the countdown pass. Gates are
        // visited in list order, once per lap, because a gate counts when it is the racer's next
        // one.
        RaceManager& m = manager();
        for (int lap = 0; lap < m.laps; ++lap)
            for (const RaceCheckpoint& gate : m.checkpoints) {
                // The car stands 4 m before the gate and then 4 m past it, with frames run at both
                // places, so the race sees it cross in the right direction. For a gate at z = 100
                // facing +z these are z = 96 and z = 104.
                for (float along : {-4.0f, 4.0f}) {
                    player()->transform().setPosition(gate.position + glm::normalize(gate.direction) * along +
                                                      glm::vec3(0.0f, 0.5f, 0.0f));
                    frames(2, 50);
                }
            }
    }
};

// One level to play, with the texts expected for it. The index is 0-based, while object names and
// titles count from 1. The name becomes part of the test's name, so GoogleTest allows only
// letters, digits and underscores in it and wants it unique within the suite.
struct ModeCase {
    const char* name;
    int32_t mode;
    int32_t index;
    const char* environment;
    const char* track;
    const char* title;
};

// Adds the parameter to the race fixture, so the helpers above work unchanged in the TEST_P
// bodies.
class RacingModes : public RacingScene, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RacingModes, PlaysTheModesLevelInItsEnvironmentWithItsGridAndHud) {
    const ModeCase& c = GetParam();
    race(c.mode, c.index);
    const RaceLevelEntry& entry = level(c.mode, c.index);
    // The comparison covers both directions: the environment of this mode is active and the other
    // three are not.
    for (const char* env : {"JangleLevel", "RaceLevelObject", "DesertLevel", "SnowLevel"})
        EXPECT_EQ(isActive(env), std::string(env) == c.environment) << env;
    // Index 1 of the race mode gives RaceTrack2. The check after it looks for a neighbour, track 2
    // when the first level is played and track 1 otherwise, to show that the other levels' tracks
    // were not built.
    const std::string played = std::string(c.track) + "Track" + std::to_string(c.index + 1);
    EXPECT_TRUE(isActive(played));
    EXPECT_EQ(find(std::string(c.track) + "Track" + std::to_string(c.index == 0 ? 2 : 1)), nullptr);
    EXPECT_EQ(textOf("LevelText"),
              std::string(c.title) + " " + std::to_string(c.index + 1) + " - " + entry.name);

    RaceManager& m = manager();
    // Where the gates come from depends on the entry: a level that names a world takes them from
    // its markers, one without takes them from its own checkpoints.
    EXPECT_EQ(m.checkpoints.size(), entry.world.empty() ? entry.checkpoints.size() : entry.markers.size());
    EXPECT_EQ(m.laps, entry.laps);
    EXPECT_EQ(m.racers.size(), entry.opponents.size() + 1);
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(player()->getComponent<RaceStatistics>()->isPlayer);
    // Opponents are numbered from 1, so the name ending in their count is the last of them.
    EXPECT_NE(find("Opponent" + std::to_string(entry.opponents.size())), nullptr);
    EXPECT_FALSE(isActive("JeepAi"));
    for (const std::string& problem : ui::layoutProblems(find("HUD"))) ADD_FAILURE() << problem;
    frames(3);  // ranked after the first physics step
    const int racers = static_cast<int>(entry.opponents.size()) + 1;
    const int rank = player()->getComponent<RaceStatistics>()->rank;
    // The grid has two cars to a row, so either place of the last row is accepted: with four
    // racers, rank 3 or 4.
    EXPECT_GE(rank, racers - 1) << "the player starts on the back row of the grid";
    EXPECT_EQ(textOf("PositionText"), std::to_string(rank) + "/" + std::to_string(racers));
    EXPECT_EQ(textOf("LapText"), "Lap 1/" + std::to_string(entry.laps));
    EXPECT_EQ(textOf("CheckpointText"), "Checkpoint 0/" + std::to_string(m.checkpoints.size()));
    EXPECT_NE(find("World"), nullptr) << "the level stands in its world";
    // Its road, markers and world all resolved (the scene logs "race: ..." or "race level ..." otherwise).
    EXPECT_FALSE(log.contains(LogLevel::Error, "race: "));
    EXPECT_FALSE(log.contains(LogLevel::Error, "race level"));
}

// One case for each environment, with different level indices: 1, 0, 5 and 2 play tracks 2, 1, 6
// and 3.
INSTANTIATE_TEST_SUITE_P(
    Scene, RacingModes,
    ::testing::Values(ModeCase{"RaceTrack", modes::kRace, 1, "RaceLevelObject", "Race", "Race"},
                      ModeCase{"Desert", modes::kDesert, 0, "DesertLevel", "Desert", "Desert"},
                      ModeCase{"Snow", modes::kSnow, 5, "SnowLevel", "Snow", "Snow"},
                      ModeCase{"Jungle", modes::kMain, 2, "JangleLevel", "Jungle", "Jungle"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RacingScene, TheCountdownHoldsThePlayerUntilGo) {
    race(modes::kRace, 0);
    EXPECT_EQ(textOf("CountdownText"), "3");
    EXPECT_TRUE(isActive("CountdownText"));
    const glm::vec3 grid = player()->transform().position();
    // The throttle is held from before the start and through GO, so the same input proves both
    // that the car is held and that it is then let go.
    Input::setKey(KeyCode::W, true);
    seconds(2.0);
    // The text changes once a second: 3 at the start, 2 from the first second, 1 from the second,
    // GO! from the third. The next check comes at 3.1 s.
    EXPECT_EQ(textOf("CountdownText"), "1");
    const glm::vec3 held = player()->transform().position() - grid;
    // Height is left out, since the car sinks on its suspension while it waits.
    EXPECT_LT(glm::length(glm::vec2(held.x, held.z)), 1.5f) << "held on the grid (settling on its springs)";
    seconds(1.1);
    EXPECT_EQ(textOf("CountdownText"), "GO!");
    seconds(2.0);
    Input::setKey(KeyCode::W, false);
    EXPECT_GT(glm::length(player()->transform().position() - grid), 5.0f);
    EXPECT_FALSE(isActive("CountdownText"));
}

TEST_F(RacingScene, WinningPaysOpensTheNextLevelAndNextLoadsIt) {
    // A starting balance other than 0 shows that the reward is added to the coins and does not
    // replace them.
    prefs().setInt("coins", 10);
    race(modes::kRace, 0);
    seconds(3.1);  // the start; the level controller has found the player
    teleportThroughTheRace();
    // Both outcomes mean hidden: the search by tag may no longer find an inactive car, or may
    // return it switched off.
    ASSERT_TRUE(player() == nullptr || !player()->activeInHierarchy()) << "hidden at the finish";
    // The reward is there before the wait for the panel, so it is paid at the finish and not by a
    // button of the panel.
    EXPECT_EQ(prefs().getInt("coins", 0), 10 + level(modes::kRace, 0).coinReward);
    seconds(2.1);
    EXPECT_TRUE(isActive("CompletePanal"));
    EXPECT_FALSE(isActive("FailedPanal"));
    EXPECT_EQ(analytics.count("LevelComplete"), 1);
    ASSERT_TRUE(clickPath("HUD/CompletePanal/Box/NextBtn"));
    // The level to play is a 0-based index and the opened level a number from 1. Winning the first
    // level therefore gives index 1 here and 2 for the opened level, both in SaveData and under
    // its key in the store.
    EXPECT_EQ(SaveData::Instance().RacingTrakCurrentLevel, 1);
    EXPECT_EQ(SaveData::Instance().LevelRacing(), 2);
    EXPECT_EQ(prefs().getInt(keys::levelId(1), 0), 2);
    seconds(5.2);
    EXPECT_EQ(activeScene(), "Racing");
    frames(1);
    EXPECT_TRUE(isActive("RaceTrack2"));
}

TEST_F(RacingScene, LosingShowsThePlaceAndRetryPlaysTheLevelAgain) {
    race(modes::kDesert, 1);
    seconds(3.1);
    // Every opponent finishes ahead of the player.
    RaceManager& m = manager();
    // The player is skipped and stays at the start, so by the time it is taken through the gates
    // every opponent's turn is over and it comes in last.
    for (int k = 0; k < static_cast<int>(m.racers.size()); ++k) {
        RaceStatistics* s = m.racer(k);
        if (s->isPlayer) continue;
        for (const RaceCheckpoint& gate : m.checkpoints)
            for (float along : {-4.0f, 4.0f}) {
                s->transform().setPosition(gate.position + glm::normalize(gate.direction) * along +
                                           glm::vec3(0, 0.5f, 0));
                frames(2, 50);
            }
    }
    teleportThroughTheRace();
    // There is no wait here, unlike after a win: the panel must be up once the frames of the last
    // gate have run.
    EXPECT_TRUE(isActive("FailedPanal"));
    const int racers = static_cast<int>(m.racers.size());
    // The expected text is built from the number of racers, as last place equals that number: a
    // field of four reads as fourth of 4.
    EXPECT_EQ(GameObject::find("HUD/FailedPanal/Box/Line")->getComponent<Text>()->text(),
              "You finished " + RaceHud::ordinal(racers) + " of " + std::to_string(racers));
    EXPECT_EQ(prefs().getInt("coins", 0), 0);
    // The button has the same name as on the winning panel but must not move on: the index stays
    // at 1 and the opened level number at 1.
    ASSERT_TRUE(clickPath("HUD/FailedPanal/Box/NextBtn"));
    EXPECT_EQ(SaveData::Instance().CurrentLevelDesert, 1);
    EXPECT_EQ(SaveData::Instance().LevelDesert(), 1);
}

/// A finger held on the middle of the named on-screen control (none: every finger lifted).
void hold(std::initializer_list<const char*> controls) {
    // setTouches() replaces the whole list, so each call states all the fingers on the screen. A
    // control left out of the next call is released by it. Finger ids are given in order from 0,
    // which keeps them distinct within one call.
    std::vector<Touch> touches;
    for (const char* name : controls) {
        Touch t;
        t.fingerId = static_cast<int>(touches.size());
        t.position =
            findAnyByName(name)->getComponent<RectLayout>()->screenRect(Input::screenSize()).center();
        t.phase = TouchPhase::Stationary;
        touches.push_back(t);
    }
    Input::setTouches(touches);
}

TEST_F(RacingScene, TouchPedalsAndSteeringDriveThePlayersCar) {
    // Set before the load, so that the scene comes up with the touch controls.
    MobileControllerSetting::set(MobileController::TouchScreen);
    race(modes::kRace, 0);
    for (const char* control : {"gasButton", "brakeButton", "handbrakeButton", "leftButton", "rightButton"})
        EXPECT_TRUE(isActive(control)) << control;
    EXPECT_FALSE(isActive("steeringWheel"));
    for (const std::string& problem : ui::layoutProblems(find("HUD"))) ADD_FAILURE() << problem;
    auto* car = player()->getComponent<CarController>();
    hold({"gasButton"});
    seconds(2.0);
    EXPECT_LT(car->forwardSpeed(), 0.5f) << "held on the grid by the countdown";
    // Five seconds have passed since the start, three of them countdown, so the car has had about
    // two seconds to gather speed.
    seconds(3.0);
    // The factor 3.6 turns metres per second into km/h; the limit of 10 km/h is about 2.8 m/s.
    EXPECT_GT(car->forwardSpeed() * 3.6f, 10.0f) << "the gas pedal drives it after GO";
    // The gas pedal is named again because a call with the left button alone would lift the finger
    // from it.
    hold({"gasButton", "leftButton"});
    frames(10);
    EXPECT_LT(car->steerInput, -0.5f) << "the left button steers left";
    // Lifts the gas and the left button and presses the brake in one step.
    hold({"brakeButton"});
    frames(5);
    EXPECT_GT(car->brakeInput, 0.5f);
    EXPECT_EQ(textOf("GearText").empty(), false) << "the gear readout is on the HUD";
    // Lifts all fingers, so no touch is left behind in the input state after the test.
    hold({});
}

// Fixture for races that can end before the player's own finish, when enough opponents have come
// home and passed the counter.
class OpponentCounter : public RacingScene, public ::testing::WithParamInterface<ModeCase> {
  protected:
    /// Takes opponent k through every gate of the race, as fast as the kit can see.
    void teleportOpponent(int k) {
        RaceManager& m = manager();
        RaceStatistics* s = nullptr;
        // Finds the k-th opponent, 0-based, wherever the player stands in the list. The order of
        // the conditions matters: seen grows only for a racer that exists and is not the player,
        // so with k = 1 the second opponent is taken.
        for (int n = 0, seen = 0; n < static_cast<int>(m.racers.size()); ++n)
            if (RaceStatistics* r = m.racer(n); r && !r->isPlayer && seen++ == k) s = r;
        ASSERT_NE(s, nullptr);
        // Driving through each gate along the road at 8 m/s.
        for (int lap = 0; lap < m.laps; ++lap)
            for (const RaceCheckpoint& gate : m.checkpoints)
                for (float along : {-4.0f, 4.0f}) {
                    const glm::vec3 dir = glm::normalize(gate.direction);
                    s->transform().setPosition(gate.position + dir * along + glm::vec3(0, 0.5f, 0));
                    // Heading and speed are set along with the place because this car goes on
                    // driving by itself after the last gate and has to reach the counter beyond
                    // the finish.
                    s->transform().setEulerAngles({0.0f, glm::degrees(std::atan2(dir.x, dir.z)), 0.0f});
                    s->getComponent<Rigidbody>()->setVelocity(dir * 8.0f);
                    s->getComponent<Rigidbody>()->setAngularVelocity(glm::vec3(0.0f));
                    frames(2, 50);
                }
        // Confirms that every gate of every lap was counted; otherwise the counter checks that
        // follow would fail for an unrelated reason.
        ASSERT_TRUE(s->finished);
    }
    int counted() { return find("ManagePlayerMDS")->getComponent<ManagePlayerMDS>()->index; }
};

TEST_P(OpponentCounter, TheSecondOpponentHomeEndsTheRaceForThePlayerSixSecondsLater) {
    const ModeCase& c = GetParam();
    race(c.mode, c.index);
    ASSERT_NE(find("ManagePlayerMDS"), nullptr);
    // Taken while the car is still active. The test later asks whether it was switched off, and by
    // then a search by tag may not find it.
    const Handle<GameObject> you(player());
    seconds(3.1);
    seconds(20.0);  // the field goes round: racing opponents pass the counter without being counted
    EXPECT_EQ(counted(), 0);
    teleportOpponent(0);
    seconds(3.0);  // it pulls over past the finish, through the counter
    EXPECT_EQ(counted(), 1);
    EXPECT_FALSE(isActive("JeepAi"));
    EXPECT_TRUE(you->activeSelf()) << "the first one home only counts";
    teleportOpponent(1);
    seconds(3.0);
    EXPECT_EQ(counted(), 2);
    EXPECT_TRUE(isActive("JeepAi")) << "the second sends the jeep out";
    EXPECT_TRUE(you->activeSelf());
    // Together with the 3 s before, this makes 6.5 s since the second opponent finished: six for
    // the delay and half a second for it to get from the finish to the counter.
    seconds(3.5);  // six seconds after the second came through
    EXPECT_FALSE(you->activeSelf()) << "the race is over for the player";
    EXPECT_TRUE(isActive("FailedPanal"));
    EXPECT_FALSE(isActive("CompletePanal"));
    EXPECT_EQ(prefs().getInt("coins", 0), 0) << "a race lost to the counter pays nothing";
    // The two spaces belong to the logged text and have to stay.
    EXPECT_TRUE(log.contains(LogLevel::Info, "index  1"));
}

INSTANTIATE_TEST_SUITE_P(Scene, OpponentCounter,
                         ::testing::Values(ModeCase{"Desert", modes::kDesert, 2, "", "", ""},
                                           ModeCase{"Snow", modes::kSnow, 1, "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RacingScene, OnTheRaceTrackTheRaceEndsOnlyAtThePlayersFinish) {
    race(modes::kRace, 1);
    // The counter is what ends a race early in the other modes, so its absence is the thing to
    // check.
    EXPECT_EQ(find("ManagePlayerMDS"), nullptr);
}

TEST_F(RacingScene, OpponentsThroughTheFinishPullOverAndStop) {
    race(modes::kRace, 0);
    seconds(3.1);
    RaceManager& m = manager();
    // Racers are kept in grid order with the player at the back, so the first one is an opponent;
    // the next line guards that.
    RaceStatistics* s = m.racer(0);
    ASSERT_FALSE(s->isPlayer);
    for (const RaceCheckpoint& gate : m.checkpoints)
        for (float along : {-4.0f, 4.0f}) {
            s->transform().setPosition(gate.position + glm::normalize(gate.direction) * along +
                                       glm::vec3(0, 0.5f, 0));
            frames(2, 50);
        }
    ASSERT_TRUE(s->finished);
    EXPECT_TRUE(s->getComponent<AiDriver>()->pullingOver());
    seconds(12.0);
    // The flag is up right after the finish and has to be down again once the car has come to
    // rest, so it describes the manoeuvre and not the result.
    EXPECT_FALSE(s->getComponent<AiDriver>()->pullingOver());
    EXPECT_LT(std::abs(s->getComponent<CarController>()->forwardSpeed()), 0.5f) << "stopped";
    const glm::vec3 finish = m.checkpoints.back().position;
    // Projecting onto the finish gate's direction gives a signed distance: positive beyond the
    // line, negative before it, and sideways movement does not count. A car 35 m down the road and
    // 4 m to the side gives 35.
    const float past =
        glm::dot(s->transform().position() - finish, glm::normalize(m.checkpoints.back().direction));
    EXPECT_GT(past, 20.0f) << "beyond the finish line";
    EXPECT_LT(past, 80.0f);
}

TEST_F(RacingScene, TheVolumeSliderStoresAndAppliesTheMasterVolume) {
    // Stored before the load, because the scene takes both the volume and the slider's first
    // position from the store.
    prefs().setFloat("MasterVolume", 0.4f);
    race(modes::kSnow, 0);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
    auto* slider = find("VolumeSlider")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    // A single drag has to do two things, store the new value and change the volume heard.
    ASSERT_TRUE(slider->drag(0.75f));
    EXPECT_FLOAT_EQ(prefs().getFloat("MasterVolume", 0.0f), 0.75f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.75f);
}

TEST_F(RacingScene, EveryRacerIsHeardWhereItIsAndTheRaceSoundsClean) {
    // The autopilot drives the player's car too, so the whole field can be heard racing without
    // any input.
    prefs().setInt(std::string(kRaceAutopilotKey), 1);
    race(modes::kRace, 0);
    frames(2);
    const Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    int left = 0, right = 0;
    // The list holds handles, which can be empty once their object is gone, so each is tested
    // before use.
    for (const Handle<RaceStatistics>& h : manager().racers) {
        GameObject* car = h.get() ? h->gameObject() : nullptr;
        ASSERT_NE(car, nullptr);
        Transform* holder = car->transform().find("EngineSound");
        ASSERT_NE(holder, nullptr) << car->name() << " has an engine";
        auto* engine = holder->gameObject()->getComponent<EngineSound>();
        ASSERT_NE(engine, nullptr);
        auto* ground = car->getComponent<VehicleSound>();
        ASSERT_NE(ground, nullptr) << car->name() << " has tyres to hear";
        EXPECT_EQ(ground->wind, car == player()) << "the wind is the followed car's";
        if (car == player()) continue;
        // An opponent on the grid beside the player is heard on its side of the camera.
        const float side =
            glm::dot(car->transform().position() - cam->transform().position(), cam->transform().right());
        float pan = 0.0f;
        // The voice is recognized by the clip of the engine's first layer. If that layer is not
        // playing, pan stays 0 and the check below fails, as it should for a silent car.
        for (const ActiveVoice& v : AudioSystem::get().voices())
            if (engine->layer(0, false) && v.clip == engine->layer(0, false)->clip()) pan = v.pan;
        // The product is above 0 only when both signs agree: side -3 with pan -0.2 gives 0.6.
        EXPECT_GT(pan * side, 0.0f) << car->name();
        (side < 0.0f ? left : right)++;
    }
    // Cars are needed on both sides; a field on one side alone would not show that the pan follows
    // the position.
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);

    AudioSystem::get().startCapture(48000);
    seconds(6.0);  // the countdown, the start and the first seconds of the race
    const std::vector<float> heard = AudioSystem::get().stopCapture();
    // The samples are interleaved, left then right. Six seconds at 48000 Hz in two channels are
    // 576000 values.
    const CaptureFigures f = measureCapture(heard, 2, 48000);
    EXPECT_EQ(f.clicks, 0u);
    EXPECT_LT(f.dc, 0.001);
    EXPECT_LT(f.peak, 1.0);
    double sides = 0.0;
    // Adds up the difference between the channels pair by pair, and the check divides by the
    // number of pairs. A mono mix gives 0. An empty capture gives 0 divided by 0, which is not a
    // number and fails the comparison as well.
    for (size_t i = 0; i + 1 < heard.size(); i += 2) sides += std::fabs(heard[i] - heard[i + 1]);
    EXPECT_GT(sides / static_cast<double>(heard.size() / 2), 1e-3) << "left and right differ";
}

TEST_F(RacingScene, TheMenuMusicStopsForTheRaceAndStaysOffOnTheWayBackToTheLevels) {
    // The menu comes first because its music keeps playing into later scenes; started directly,
    // the race would have nothing to stop.
    loadNow("MainMenu");
    frames(1);
    ASSERT_TRUE(isActive("mainMenuSound"));
    race(modes::kRace, 0);
    EXPECT_FALSE(isActive("mainMenuSound"));
    EXPECT_FALSE(isActive("gamePlaySound"));
    ASSERT_TRUE(click("MenuBtn"));
    EXPECT_TRUE(isActive("LoadingBackModeSeletion"));
    EXPECT_FALSE(isActive("mainMenuSound"));
    seconds(5.2);
    EXPECT_EQ(activeScene(), "LevelSelection");
    EXPECT_FALSE(isActive("mainMenuSound")) << "the main menu starts it, not the way out of a race";
}

TEST_F(RacingScene, AutopilotDrivesThePlayerAndTheJeepWaitsForItsSignal) {
    // Stored before the load so that the race starts with the autopilot on.
    prefs().setInt(std::string(kRaceAutopilotKey), 1);
    race(modes::kRace, 0);
    const glm::vec3 grid = player()->transform().position();
    // Three of the eight seconds are countdown, which leaves five for driving the 8 m off the
    // grid.
    seconds(8.0);
    EXPECT_FALSE(player()->getComponent<RacePlayerControl>()->playerDriving());
    EXPECT_GT(glm::length(player()->transform().position() - grid), 8.0f) << "driven off the grid";
    // Noted while the jeep is still inactive; nothing but the signal on the next line may set it
    // moving.
    const glm::vec3 jeepAt = find("JeepAi")->transform().position();
    find("RaceOpponents")->getComponent<RaceOpponents>()->activateJeep();
    seconds(4.0);
    EXPECT_TRUE(isActive("JeepAi"));
    EXPECT_GT(glm::length(find("JeepAi")->transform().position() - jeepAt), 5.0f);
}

TEST_F(RacingScene, TheStartingPositionIsTheGridOrderAndPassingAnOpponentLowersIt) {
    race(modes::kRace, 2);  // three opponents
    RaceManager& m = manager();
    ASSERT_EQ(m.racers.size(), 4u);
    frames(3);
    // The racers are listed in grid order, so index and rank differ by one: racer 0 is first and
    // the player, racer 3, is fourth.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(m.racer(n)->rank, n + 1) << "racer " << n << " on the grid";
    EXPECT_EQ(textOf("PositionText"), "4/4") << "the player starts on the back row";
    seconds(3.1);
    // The field strung out along the course, the player behind them all, then past the last of them.
    const float s = m.course.along(m.checkpoints[0].position) + 40.0f;
    for (int n = 0; n < 3; ++n) standOnCourse(m.racer(n)->gameObject(), s + 30.0f + 20.0f * n);
    standOnCourse(player(), s + 10.0f);
    frames(2);
    EXPECT_EQ(you().rank, 4);
    standOnCourse(player(), s + 40.0f);
    frames(2);
    EXPECT_EQ(you().rank, 3) << "past one opponent";
    EXPECT_EQ(textOf("PositionText"), "3/4");
}

TEST_F(RacingScene, DrivingTheWrongWayForThreeSecondsWarnsAndTurningBackClearsIt) {
    race(modes::kRace, 0);
    // Skips the countdown, so the times below count driving only.
    manager().startNow();
    const float s = manager().course.along(manager().checkpoints[1].position) + 20.0f;
    // Backing up the course with the nose the right way is no wrong way.
    standOnCourse(player(), s);
    Input::setKey(KeyCode::S, true);
    seconds(4.0);
    Input::setKey(KeyCode::S, false);
    // Shows that the car really was moving backwards, without which the missing warning would
    // prove nothing.
    EXPECT_LT(player()->getComponent<CarController>()->forwardSpeed(), -1.5f) << "backing up";
    EXPECT_FALSE(isActive("WrongWay"));
    standOnCourse(player(), s, /*backwards=*/true);
    Input::setKey(KeyCode::W, true);
    // Two seconds is short of the three that bring the warning; the two seconds after the check
    // make four and go past it.
    seconds(2.0);
    EXPECT_FALSE(isActive("WrongWay")) << "not yet: a moment the wrong way is no mistake";
    seconds(2.0);
    EXPECT_TRUE(isActive("WrongWay"));
    EXPECT_EQ(textOf("WrongWayText"), "WRONG WAY");
    // Projects the car's present place onto the course and stands it there facing along it. The
    // throttle is still held, so it drives on in the right direction.
    standOnCourse(player(), manager().course.along(player()->transform().position()));
    seconds(1.5);
    EXPECT_FALSE(isActive("WrongWay")) << "heading the right way again";
    Input::setKey(KeyCode::W, false);
}

TEST_F(RacingScene, TheResetButtonPutsTheCarBackAtTheLastCheckpointFacingTheNext) {
    race(modes::kRace, 0);
    manager().startNow();
    // Noted before the car is moved, as the place the first reset has to return to.
    const glm::vec3 grid = player()->transform().position();
    RaceManager& m = manager();
    // Before the first gate: back on the grid.
    standOnCourse(player(), m.course.along(m.checkpoints[0].position) - 10.0f);
    frames(2);
    ASSERT_TRUE(click("ResetBtn"));
    EXPECT_LT(glm::length(player()->transform().position() - grid), 2.0f);
    // Through gate 0 and 1, then off into the field: back just past gate 1, facing on along the course.
    for (int k : {0, 1})
        for (float along : {-4.0f, 4.0f}) {
            // Crosses each gate from 4 m before to 4 m past it, as in the teleport helper, but
            // with the car placed on the road and facing along it.
            standOnCourse(player(), m.course.along(m.checkpoints[static_cast<size_t>(k)].position) + along);
            frames(2);
        }
    ASSERT_EQ(you().nextCheckpoint, 2);
    // About 72 m from the gate on the ground, far enough that staying put could not pass for a
    // reset.
    player()->transform().setPosition(m.checkpoints[1].position + glm::vec3(60.0f, 5.0f, 40.0f));
    frames(2);
    // The key has to do the same as the button tested above. It is held for one frame, then
    // released, so it asks for a single reset.
    Input::setKey(KeyCode::R, true);
    frames(1);
    Input::setKey(KeyCode::R, false);
    const float at = m.course.along(player()->transform().position());
    const float gate = m.course.along(m.checkpoints[1].position);
    // ahead() measures forward along the course and wraps on a closed one, so this accepts a place
    // 1 to 8 m past the gate. A car put down before the gate would give a different distance,
    // nearly a whole lap on a circuit.
    EXPECT_GT(m.course.ahead(gate, at), 1.0f);
    EXPECT_LT(m.course.ahead(gate, at), 8.0f);
    const glm::vec3 flatAt = player()->transform().position();
    EXPECT_LT(glm::length(glm::vec2(flatAt.x, flatAt.z) -
                          glm::vec2(m.course.pointAt(at).x, m.course.pointAt(at).z)),
              1.0f)
        << "on the course";
    // A dot product of 0.95 allows about 18 degrees between the nose and the course.
    EXPECT_GT(glm::dot(player()->transform().forward(), m.course.directionAt(at)), 0.95f);
    // Gives the race time to react to the jump back, so that a gate wrongly counted because of it
    // would show.
    frames(30);
    EXPECT_EQ(you().nextCheckpoint, 2) << "nothing counted or lost by the reset";
}

TEST_F(RacingScene, TheMiniMapShowsTheNextCheckpointAndTheOpponentsAndATapKeepsNorthUp) {
    race(modes::kRace, 0);
    auto* map = find("MiniMap")->getComponent<MiniMap>();
    EXPECT_EQ(map->player.get(), player());
    EXPECT_FALSE(map->northUp) << "it turns with the player unless told otherwise";
    // The goal is a function that may give nothing, so both are tested before the position is
    // read: that it is set, and that it returns a value.
    ASSERT_TRUE(map->goal && map->goal());
    EXPECT_EQ(*map->goal(), manager().checkpoints[0].position);
    // The opponents a little way up the course (on the grid they stand under the player's marker).
    const float grid = manager().course.along(player()->transform().position());
    // They go 30 m and 50 m ahead of the player, apart from each other, so that their marks do not
    // cover one another.
    for (int n = 0; n < 2; ++n) standOnCourse(manager().racer(n)->gameObject(), grid + 30.0f + 20.0f * n);
    frames(2);
    auto pixel = [&](glm::vec3 at) {
        const glm::vec2 p = map->pixelOf(at);
        return map->colorAt(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    ASSERT_EQ(map->others.size(), 2u);
    for (const Handle<GameObject>& o : map->others)
        EXPECT_EQ(pixel(o->transform().position()), packColor(MiniMap::kOther)) << o->name();
    const glm::vec2 gate = map->pixelOf(manager().checkpoints[0].position);
    const float r = 0.5f * static_cast<float>(map->picture()->width);
    // On the map where it is, or held on its rim in its direction while it is further off.
    const glm::vec2 d = gate - glm::vec2(r);
    // The map is round with radius r in pixels. A gate closer than r - 12 to the centre is marked
    // in its place, one further off at r - 10 in its direction. With r = 100 and a gate 150 pixels
    // to the right, the mark is looked for at (190, 100).
    const glm::vec2 shown =
        glm::length(d) < r - 12.0f ? gate : glm::vec2(r) + glm::normalize(d) * (r - 10.0f);
    EXPECT_EQ(map->colorAt(static_cast<int>(shown.x), static_cast<int>(shown.y)), packColor(MiniMap::kGoal));
    // The route line from the car to the gate, drawn over the road.
    const std::vector<glm::vec3>& way = find("RaceLine")->getComponent<LineRenderer>()->positions();
    ASSERT_GE(way.size(), 3u);
    int drawn = 0;
    for (const glm::vec3& q : way) {
        const float toCar = glm::distance(q, player()->transform().position());
        // Only points whose pixel should show the bare line are compared: more than 15 m from the
        // car, under its marker otherwise, less than 80 m away so that they are on the map, and
        // over 10 m from each opponent.
        bool clear = toCar > 15.0f && toCar < 80.0f;
        for (const Handle<GameObject>& o : map->others)
            clear = clear && glm::distance(q, o->transform().position()) > 10.0f;
        if (!clear) continue;
        ++drawn;
        EXPECT_EQ(pixel(q), packColor(MiniMap::kRoute));
    }
    // If the filter let nothing through, the loop would pass without having compared a pixel.
    EXPECT_GT(drawn, 3);
    for (const std::string& problem : ui::layoutProblems(find("HUD"))) ADD_FAILURE() << problem;

    ASSERT_TRUE(click("MiniMap"));
    EXPECT_TRUE(map->northUp);
    EXPECT_EQ(prefs().getInt("MiniMapNorthUp", 0), 1);
    race(modes::kRace, 0);
    // The map is looked up again because the race was loaded anew; the earlier pointer belongs to
    // the scene before.
    EXPECT_TRUE(find("MiniMap")->getComponent<MiniMap>()->northUp) << "kept for the next race";
}

// Runs the guidance checks on more than one course, so that both closed and open ones can be
// covered by the same test.
class RaceGuidance : public RacingScene, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RaceGuidance, TheLineAndTheArrowLeadToTheNextCheckpointAtEveryCheckpoint) {
    const ModeCase& c = GetParam();
    race(c.mode, c.index);
    manager().startNow();
    RaceManager& m = manager();
    const CourseLine& course = m.course;
    ASSERT_FALSE(course.empty());
    const LineRenderer* line = find("RaceLine")->getComponent<LineRenderer>();
    GameObject* arrow = player()->transform().find("RaceNavigation/pointer")->gameObject();
    // Drops the height, because the line, the gates and the car lie at different heights above the
    // road.
    auto flat = [](glm::vec3 v) { return glm::vec2(v.x, v.z); };
    for (size_t k = 0; k < m.checkpoints.size(); ++k) {
        SCOPED_TRACE("checkpoint " + std::to_string(k));
        const glm::vec3 gate = m.checkpoints[k].position;
        // 30 m short of it, or less where the gate before it is nearer.
        const float before = k > 0           ? course.along(m.checkpoints[k - 1].position)
                             : course.loop() ? course.along(m.checkpoints.back().position)
                                             : 0.0f;
        // Stays at least 6 m past the gate before, which was left 4 m behind, so the car is not
        // put back across it. Gates 20 m apart give 14 m instead of 30.
        const float back = std::min(30.0f, course.ahead(before, course.along(gate)) - 6.0f);
        standOnCourse(player(), course.along(gate) - back);
        frames(2);
        ASSERT_EQ(you().nextCheckpoint, static_cast<int>(k));
        const std::vector<glm::vec3>& way = line->positions();
        ASSERT_GE(way.size(), 2u);
        EXPECT_LT(glm::distance(flat(way.front()), flat(player()->transform().position())), 0.5f);
        EXPECT_LT(glm::distance(flat(way.back()), flat(gate)), 0.5f);
        // Each point is compared with its own projection on the course, so a line cutting across a
        // bend fails even when both its ends are right.
        for (const glm::vec3& q : way)
            EXPECT_LT(glm::distance(flat(q), flat(course.pointAt(course.along(q)))), 1.0f) << "on the course";
        float length = 0.0f;
        for (size_t i = 1; i < way.size(); ++i) length += glm::distance(flat(way[i]), flat(way[i - 1]));
        // Adding up the segments shows that the line takes the short way. On a closed course the
        // other way round would also begin at the car and end at the gate.
        EXPECT_NEAR(length, back, 3.0f) << "the way along the course, not round it";
        ASSERT_TRUE(arrow->activeInHierarchy());
        const glm::vec3 toGate = gate - arrow->transform().position();
        // Compared on the ground plane; 0.99 allows the arrow to be about 8 degrees off.
        EXPECT_GT(glm::dot(glm::normalize(flat(arrow->transform().forward())), glm::normalize(flat(toGate))),
                  0.99f);
        for (size_t g = 0; g < m.checkpoints.size(); ++g) {
            const auto* banner =
                guide().gates[g]->transform().find("Banner")->gameObject()->getComponent<MeshRenderer>();
            // Tested for all gates, so exactly the next one may carry the marked material and the
            // one just passed must have lost it.
            EXPECT_EQ(banner->sharedMaterial->name() == "NextGate", g == k) << "gate " << g;
        }
        // Drives through the gate so that the next turn of the loop finds the following one as its
        // goal; its ASSERT on nextCheckpoint depends on this.
        for (float along : {-4.0f, 4.0f}) {
            standOnCourse(player(), course.along(gate) + along);
            frames(2);
        }
    }
    // With every gate passed once, either a lap is complete or, where one lap is the whole race,
    // the race is finished.
    EXPECT_TRUE(you().lapsDone >= 1 || you().finished);
}

INSTANTIATE_TEST_SUITE_P(Scene, RaceGuidance,
                         ::testing::Values(ModeCase{"RaceTrackCircuit", modes::kRace, 0, "", "", ""},
                                           ModeCase{"JungleRoad", modes::kMain, 0, "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace br
