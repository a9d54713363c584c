// The free-drive level of the gameplay and race scenes: the chosen vehicle, driving and its speed on the
// HUD, the music, the way back to the level selection, the layout of every control scheme, and that
// nothing there touches progress.
#include "scenes/free_drive_level.h"
#include "scenes/driving_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "garage/player_customization.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/input.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/mobile_controller_setting.h"
#include "platform/vehicles/vehicle_tuning.h"
#include "platform/world/world.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/ui_helpers.h"
#include "scenes/vehicle_content.h"
#include "support/world.h"

namespace br {
namespace {

// Plays the free-drive level through simulated keys, touches and button clicks, then reads back
// the HUD text, the vehicle's transform and the saved keys. The fixture registers the game's
// scenes and adds one whose builder calls buildFreeDriveLevel directly; the parameterised suites
// derive from it and add only a case struct. Choices such as the saved vehicle, the world, the
// marker or the control scheme are set before loadNow, because the checks expect the loaded level
// to reflect them. After the load a test advances simulated time with frames or seconds, so that
// physics and HUD have caught up before it compares.
class FreeDrive : public test::World {
  protected:
    // The level as the gameplay scene built it before the mission controller took that scene over.
    FreeDrive() {
        registerScenes(rt().scenes());
        // The builder runs when the scene is loaded by name, not here, so a test can still set the
        // world, marker or vehicle after the fixture is constructed.
        addScene("FreeDriveGameplay", [](Scene&) { buildFreeDriveLevel(FreeDriveScene::Gameplay); });
    }
    GameObject* player() { return GameObject::findWithTag("Player1"); }
    // Looks the player up afresh, so the result stays right after a scene load. A missing player
    // and a player without a controller both give null.
    CarController* car() {
        GameObject* p = player();
        return p ? p->getComponent<CarController>() : nullptr;
    }
    /// The colour of the body's painted shapes (shapes of one material, the one the garage repaints).
    static Color bodyColor(GameObject* vehicle) {
        auto* custom = vehicle->getComponent<PlayerCustomization>();
        // A vehicle without the component or without paint gives the default Color, the same
        // answer as a body with no painted shape, so a caller can't tell these cases apart.
        if (!custom || custom->paint.empty()) return Color{};
        for (const auto& child : vehicle->children()) {
            if (child->name() != "Body") continue;
            // Shapes are matched by the identity of their shared material, not by colour, so parts
            // of the body in another material are passed over. The body itself is tried first,
            // then its direct children; deeper descendants are not searched.
            if (auto* r = child->getComponent<MeshRenderer>(); r && r->sharedMaterial == custom->paint[0])
                return r->drawColor();
            for (const auto& part : child->children())
                if (auto* r = part->getComponent<MeshRenderer>(); r && r->sharedMaterial == custom->paint[0])
                    return r->drawColor();
        }
        return Color{};
    }
};

struct StartCase {
    const char* name;
    const char* marker;
    /// The marker it should stand at ("spawn" when the named one is missing).
    const char* expected;
};

class DesignerStart : public FreeDrive, public ::testing::WithParamInterface<StartCase> {};

// --at: a designer starts free drive at a named place of the world; a name it lacks falls back to the
// spawn with an error.
TEST_P(DesignerStart, StandsAtTheNamedMarker) {
    // World and marker have to be chosen before the load, as the level places the vehicle while it
    // is being set up.
    setFreeDriveWorld("countryside");
    setFreeDriveMarker(GetParam().marker);
    loadNow("FreeDriveGameplay");
    frames(5);
    const br::World* world = br::World::current();
    ASSERT_NE(world, nullptr);
    const Marker* m = world->marker(GetParam().expected);
    ASSERT_NE(m, nullptr) << GetParam().expected;
    GameObject* p = player();
    ASSERT_NE(p, nullptr);
    // Only x and z are compared, so the height at which the vehicle rests on its suspension
    // doesn't matter; 0.5 leaves room for a little movement during the five frames.
    EXPECT_LT(glm::distance(glm::vec2(p->transform().position().x, p->transform().position().z),
                            glm::vec2(m->position.x, m->position.z)),
              0.5f);
    // Both vectors have unit length, so a dot product above 0.99 means the headings differ by less
    // than about 8 degrees. The marker's own heading is its rotation applied to +z.
    EXPECT_GT(glm::dot(p->transform().forward(), m->rotation * glm::vec3(0.0f, 0.0f, 1.0f)), 0.99f);
    // Checks both directions: asking for "nowhere" must land on "spawn" and log the error, while a
    // marker that exists must not log it.
    EXPECT_EQ(log.contains(LogLevel::Error, "has no marker"), std::string(GetParam().expected) == "spawn");
}

// The returned name becomes part of the test name, so it must be unique within the suite and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Markers, DesignerStart,
                         ::testing::Values(StartCase{"ABridge", "main road bridge", "main road bridge"},
                                           StartCase{"APad", "pickup", "pickup"},
                                           StartCase{"Missing", "nowhere", "spawn"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VehicleCase {
    const char* name;
    // The saved choice, which may lie outside the list; `expected` is the position in the vehicle
    // list that should be used for it.
    int32_t finalPlayer;
    size_t expected;
    bool error;
};

class ChosenVehicle : public FreeDrive, public ::testing::WithParamInterface<VehicleCase> {};

TEST_P(ChosenVehicle, StandsAtTheSpawnPointInItsPaint) {
    const auto& vehicles = vehicleContent().vehicles;
    // Guards the indexing below: the case that expects position 6 needs at least seven vehicles in
    // the content.
    ASSERT_GT(vehicles.size(), GetParam().expected);
    SaveData::Instance().setFinalPlayer(GetParam().finalPlayer);
    loadNow("FreeDriveGameplay");
    // Gives the vehicle a second to settle on its wheels, which the position and upright checks
    // below rely on.
    seconds(1.0);

    GameObject* p = player();
    ASSERT_NE(p, nullptr);
    const VehicleEntry& v = vehicles[GetParam().expected];
    EXPECT_EQ(p->name(), v.name);
    const Color paint = vehiclePaint(GetParam().expected);
    const Color drawn = bodyColor(p);
    EXPECT_EQ(drawn.r, paint.r);
    EXPECT_EQ(drawn.g, paint.g);
    EXPECT_EQ(drawn.b, paint.b);
    // Top speed is 60 plus the speed stat, so a vehicle with speed 50 gets 110. The sum holds for
    // stats from 0 to 100; outside that range the stat is clamped, as the VehicleStats cases show.
    EXPECT_FLOAT_EQ(car()->maxSpeed, 60.0f + static_cast<float>(v.speed));
    glm::vec3 spawn = find("SpawnPoint")->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(p->transform().position().x, p->transform().position().z),
                            glm::vec2(spawn.x, spawn.z)),
              0.5f);
    EXPECT_GT(p->transform().up().y, 0.99f) << "on its wheels";
    EXPECT_EQ(log.contains(LogLevel::Error, "is not in the list"), GetParam().error);
}

// A choice past the end (99) and a negative one (-1) both fall back to the first vehicle and log
// an error. Position 6 checks a high index that is still accepted as it stands.
INSTANTIATE_TEST_SUITE_P(Vehicles, ChosenVehicle,
                         ::testing::Values(VehicleCase{"First", 0, 0, false},
                                           VehicleCase{"Fourth", 3, 3, false},
                                           VehicleCase{"Last", 6, 6, false},
                                           VehicleCase{"PastTheList", 99, 0, true},
                                           VehicleCase{"Negative", -1, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StatsCase {
    const char* name;
    // The three stats go in; the four floats on the next line are the physical values expected to
    // come out.
    int speed, acceleration, handling;
    float maxSpeed, mass, powerKw, steerSpeed;
};

class VehicleStats : public FreeDrive, public ::testing::WithParamInterface<StatsCase> {};

TEST_P(VehicleStats, SetThePhysicalValues) {
    // No scene is loaded: the stats are applied to a bare controller, so the result depends on
    // applyVehicleStats alone and not on the level.
    auto* c = GameObject::create("car")->addComponent<CarController>();
    VehicleEntry v;
    v.speed = GetParam().speed;
    v.acceleration = GetParam().acceleration;
    v.handling = GetParam().handling;
    // Mind the argument order: handling comes before acceleration here, unlike in the entry and in
    // StatsCase. All three are ints, so a swap would compile, and the cases with equal stats would
    // not notice it.
    const VehiclePhysics p = vehiclePhysics(v.speed, v.handling, v.acceleration);
    EXPECT_FLOAT_EQ(p.mass, GetParam().mass);
    EXPECT_NEAR(p.power / 1000.0f, GetParam().powerKw, 0.01f);
    applyVehicleStats(*c, v);
    EXPECT_FLOAT_EQ(c->maxSpeed, GetParam().maxSpeed);
    EXPECT_FLOAT_EQ(c->steerSpeed, GetParam().steerSpeed);
    float peak = 0.0f;
    // Samples the power curve every 10 rpm to find its peak, since the controller must really
    // deliver the power that vehiclePhysics promises. The peak may fall between two samples, hence
    // the tolerance of one percent.
    for (float rpm = 800.0f; rpm < 6000.0f; rpm += 10.0f)
        peak = std::max(peak, c->drivetrain.engine.powerAt(rpm));
    EXPECT_NEAR(peak / 1000.0f, GetParam().powerKw, 0.01f * GetParam().powerKw)
        << "the engine makes the power";
}

// From 0 over 50 to 100 points, top speed rises 60, 110, 160, mass falls 2600, 2100, 1600 and
// steering rises 2, 3, 4, all in even steps; power does not (52, 126, 160). The clamped rows must
// equal the Highest and Lowest rows: 250, 900 and 101 all count as 100, and negative stats as 0.
INSTANTIATE_TEST_SUITE_P(
    Stats, VehicleStats,
    ::testing::Values(StatsCase{"Lowest", 0, 0, 0, 60.0f, 2600.0f, 52.0f, 2.0f},
                      StatsCase{"Middle", 50, 50, 50, 110.0f, 2100.0f, 126.0f, 3.0f},
                      StatsCase{"Highest", 100, 100, 100, 160.0f, 1600.0f, 160.0f, 4.0f},
                      StatsCase{"ClampedAbove", 250, 900, 101, 160.0f, 1600.0f, 160.0f, 4.0f},
                      StatsCase{"ClampedBelow", -5, -50, -1, 60.0f, 2600.0f, 52.0f, 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreeDrive, ThrottleDrivesForwardAndTheHudShowsTheSpeedAndRevsTheEngine) {
    loadNow("FreeDriveGameplay");
    seconds(1.0);
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(textOf("SpeedText"), "0 km/h");
    auto* engine = player()->getComponent<EngineSound>();
    ASSERT_NE(engine, nullptr);
    // At rest the engine sound sits exactly at idle; this is the baseline for the later check that
    // the throttle raises it.
    EXPECT_FLOAT_EQ(engine->engineRpm, engine->idleRpm);

    const glm::vec3 p0 = player()->transform().position();
    const glm::vec3 ahead = player()->transform().forward();
    Input::setKey(KeyCode::W, true);
    seconds(3.0);
    // Projects the distance covered onto the starting heading, so sliding sideways or rolling
    // backwards can't pass as driving forward.
    EXPECT_GT(glm::dot(player()->transform().position() - p0, ahead), 10.0f);
    const float kmh = car()->forwardSpeed() * 3.6f;
    EXPECT_GT(kmh, 20.0f);
    // The speed is read from the controller after the last frame and rounded to the nearest whole
    // number, so the HUD must have been refreshed from that same state; 43.6 would have to read
    // "44 km/h".
    EXPECT_EQ(textOf("SpeedText"), std::to_string(std::lround(kmh)) + " km/h");
    EXPECT_GT(engine->engineRpm, engine->idleRpm);
    EXPECT_LE(engine->engineRpm, find("FreeDriveLevel")->getComponent<FreeDriveLevel>()->maxEngineRpm);
    EXPECT_GE(car()->gear(), 1);
    EXPECT_EQ(textOf("GearText"), gearName(car()->gear()));
    // The HUD shows revs in steps of 100: 2345 becomes 23.45, rounds to 23 and reads "2300 rpm".
    EXPECT_EQ(textOf("RpmText"), std::to_string(std::lround(car()->engineRpm() / 100.0f) * 100) + " rpm");
    EXPECT_FALSE(isActive("ReverseMarker"));
}

TEST_F(FreeDrive, ReverseShowsItsMarkerPauseStopsTimeAndResetStandsTheTruckUp) {
    loadNow("FreeDriveGameplay");
    seconds(1.0);
    EXPECT_EQ(textOf("GearText"), "N");
    // Holding the brake key from a standstill selects reverse, which is why the gear text goes
    // from "N" to "R" without any other input.
    Input::setKey(KeyCode::S, true);
    seconds(2.0);
    Input::setKey(KeyCode::S, false);
    EXPECT_EQ(textOf("GearText"), "R");
    EXPECT_TRUE(isActive("ReverseMarker"));
    // Forward speed is signed, so backing up gives a negative value; the limit of -1 rules out
    // mere jitter at rest.
    EXPECT_LT(car()->forwardSpeed(), -1.0f);

    Input::setKey(KeyCode::Escape, true);
    // One frame with the key down is enough for the level to see the press; it is released before
    // time is advanced further.
    frames(1);
    Input::setKey(KeyCode::Escape, false);
    ASSERT_TRUE(isActive("PausePanel"));
    const glm::vec3 held = player()->transform().position();
    seconds(1.0);
    // Exact equality is intended: with time stopped, not even a small physics step may move the
    // vehicle.
    EXPECT_EQ(player()->transform().position(), held) << "nothing moves while paused";
    ASSERT_TRUE(click("ResumeBtn"));
    EXPECT_FALSE(isActive("PausePanel"));
    EXPECT_EQ(Time::timeScale(), 1.0f);

    seconds(1.0);
    player()->transform().setEulerAngles({0.0f, 0.0f, 180.0f});  // on its roof
    ASSERT_TRUE(click("ResetBtn"));
    // The vehicle needs time to drop and settle after the reset before its up vector is compared.
    seconds(1.5);
    EXPECT_GT(player()->transform().up().y, 0.99f);
}

struct LevelCase {
    const char* name;
    const char* scene;
    int32_t mode;
    // A pointer to the SaveData member that holds the level index, so that one test body can set a
    // different field for different modes.
    int32_t SaveData::*index;  // null: none to set
    int32_t value;
    const char* label;
    const char* music;
};

class LevelLabel : public FreeDrive, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelLabel, NamesTheLevelAndPlaysItsMusicAlone) {
    // The menu's sound object, kept across loads and playing the menu music, as after the menus.
    loadNow("MainMenu");
    frames(1);
    // Makes sure the menu music is really on beforehand; otherwise its absence after the load
    // would prove nothing.
    ASSERT_TRUE(isActive("mainMenuSound"));

    const LevelCase& c = GetParam();
    SaveData& save = SaveData::Instance();
    save.setModeID(c.mode);
    // The member access in `c.index` binds tighter than `.*`, so this writes the field that the
    // case points to.
    if (c.index) save.*c.index = c.value;
    loadNow(c.scene);
    frames(1);
    EXPECT_EQ(textOf("LevelText"), c.label);
    // Exactly one of the three holders may be active. The names are compared as std::string
    // because == on two char pointers would compare addresses.
    for (const char* holder : {"mainMenuSound", "gamePlaySound", "gamePlaySoundTrak"})
        EXPECT_EQ(isActive(holder), std::string(holder) == c.music) << holder;
}

// The saved level index counts from zero and the label from one: CurrentLevel 2 must read "Level
// 3". Modes without an index to set pass null and leave the save's field alone.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelLabel,
    ::testing::Values(LevelCase{"Mission", "FreeDriveGameplay", modes::kMain, &SaveData::CurrentLevel, 2,
                                "Level 3 - free drive", "gamePlaySound"},
                      LevelCase{"FreeMode", "FreeDriveGameplay", modes::kFree, nullptr, 0, "Free drive",
                                "gamePlaySound"},
                      LevelCase{"FourthMode", "FreeDriveGameplay", modes::kFourth, nullptr, 0,
                                "Free start 2 - free drive", "gamePlaySound"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BackCase {
    const char* name;
    const char* scene;
    bool escape;
};

class BackToLevels : public FreeDrive, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackToLevels, OpensTheLoadingScreenWithTimeRunningAndReachesTheLevelSelection) {
    loadNow(GetParam().scene);
    frames(1);
    // The free-drive level pauses first and leaves from its pause panel; the race leaves at once.
    const bool pauses = find("PauseBtn") != nullptr;
    // Escape and the pause button must lead to the same panel; from there on both cases follow the
    // same steps.
    if (GetParam().escape) {
        Input::setKey(KeyCode::Escape, true);
        frames(1);
        Input::setKey(KeyCode::Escape, false);
    } else if (pauses) {
        ASSERT_TRUE(click("PauseBtn"));
    }
    if (pauses) {
        EXPECT_TRUE(isActive("PausePanel"));
        EXPECT_EQ(Time::timeScale(), 0.0f) << "time stops while paused";
    }
    ASSERT_TRUE(click("MenuBtn"));
    EXPECT_FALSE(isActive("PausePanel"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(isActive("LoadingBackModeSeletion"));
    EXPECT_TRUE(isActive("mainMenuSound"));
    // Time runs again at this point so that the loading wait can elapse, which means the vehicle
    // would still react to keys if its input stayed enabled.
    EXPECT_FALSE(player()->getComponent<CarInput>()->enabled()) << "nothing drives behind the loading screen";

    // Brackets the wait: the old scene must still be active after 4.9 seconds and the level
    // selection must be there by 5.1, so the change has to come at about five.
    seconds(4.9);
    EXPECT_EQ(activeScene(), GetParam().scene);
    seconds(0.2);
    EXPECT_EQ(activeScene(), "LevelSelection");
}

INSTANTIATE_TEST_SUITE_P(Ways, BackToLevels,
                         ::testing::Values(BackCase{"MenuButton", "FreeDriveGameplay", false},
                                           BackCase{"Escape", "FreeDriveGameplay", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SchemeCase {
    const char* name;
    MobileController scheme;
    // Which steering controls should be visible; Gyro shows neither, while the pedals are expected
    // with every scheme.
    bool buttons, wheel;
};

class ControlLayout : public FreeDrive, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(ControlLayout, ShowsTheSchemesControlsAndNothingOverlaps) {
    MobileControllerSetting::set(GetParam().scheme);
    loadNow("FreeDriveGameplay");
    EXPECT_EQ(isActive("leftButton"), GetParam().buttons) << "before the first frame too";
    frames(1);
    // Reports each layout problem as its own failure and carries on, so one run lists them all.
    // The same check is repeated with the pause panel and the loading screen open.
    for (const std::string& problem : ui::layoutProblems(find("HUD"))) ADD_FAILURE() << problem;
    for (const char* pedal : {"gasButton", "brakeButton", "handbrakeButton"}) EXPECT_TRUE(isActive(pedal));
    EXPECT_EQ(isActive("leftButton"), GetParam().buttons);
    EXPECT_EQ(isActive("rightButton"), GetParam().buttons);
    EXPECT_EQ(isActive("steeringWheel"), GetParam().wheel);

    // The pause panel and the loading screen cover it all without breaking the layout.
    ASSERT_TRUE(click("PauseBtn"));
    for (const std::string& problem : ui::layoutProblems(find("HUD"))) ADD_FAILURE() << problem;
    ASSERT_TRUE(click("MenuBtn"));
    for (const std::string& problem : ui::layoutProblems(find("HUD"))) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ControlLayout,
    ::testing::Values(SchemeCase{"TouchScreen", MobileController::TouchScreen, true, false},
                      SchemeCase{"Gyro", MobileController::Gyro, false, false},
                      SchemeCase{"SteeringWheel", MobileController::SteeringWheel, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreeDrive, OnScreenGasPedalDrivesTheTruck) {
    loadNow("FreeDriveGameplay");
    seconds(1.0);
    // Takes the rectangle for the current screen size, so the touch hits the pedal wherever the
    // layout puts it.
    const RectLayout::Rect r = find("gasButton")->getComponent<RectLayout>()->screenRect(Input::screenSize());
    Touch t;
    t.fingerId = 0;
    t.position = r.center();
    // A finger already resting on the pedal, without a Began phase first; the pedal has to respond
    // to a held touch too.
    t.phase = TouchPhase::Stationary;
    Input::setTouches({t});
    seconds(2.0);
    EXPECT_GT(car()->forwardSpeed() * 3.6f, 10.0f);
}

class NoProgress : public FreeDrive, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoProgress, DrivingIntoTheCratesAndLeavingWritesNoProgressKey) {
    SaveData& save = SaveData::Instance();
    save.setCoins(500);
    save.setLevel(2);
    loadNow(GetParam());
    GameObject* top = find("Crate10");  // the top of the pyramid on the road
    ASSERT_NE(top, nullptr);
    // Remembers where the top crate stood, to prove later that the drive really hit the pile and
    // the progress checks follow a real collision.
    const glm::vec3 stacked = top->transform().position();
    Input::setKey(KeyCode::W, true);
    seconds(12.0);  // over the ramp and into the crates
    Input::setKey(KeyCode::W, false);
    EXPECT_GT(glm::distance(top->transform().position(), stacked), 1.0f) << "knocked over";
    ASSERT_TRUE(click("PauseBtn"));
    ASSERT_TRUE(click("MenuBtn"));
    // Stops just short of the five-second scene change, so the keys are inspected before the level
    // selection is loaded; the assertion below confirms it.
    seconds(4.9);
    ASSERT_EQ(activeScene(), GetParam());

    EXPECT_EQ(save.Coins(), 500);
    EXPECT_EQ(save.Level(), 2);
    // These keys must not exist at all. Testing for presence rather than value also catches a
    // write that stores only a default.
    std::vector<std::string> untouched = {
        std::string(keys::gems.name),        std::string(keys::levelRacing.name),
        std::string(keys::levelDesert.name), std::string(keys::levelSnow.name),
        std::string(keys::unlockMode3.name), std::string(keys::unlockMode4.name),
        std::string(keys::rewardPanel.name)};
    for (int32_t i = 0; i < 20; ++i) untouched.push_back(keys::levelId(i));
    // The two key families are indexed differently: unlockedPlayer takes the vehicle's playerID,
    // allPlayers its position in the list.
    for (size_t i = 0; i < vehicleContent().vehicles.size(); ++i) {
        untouched.push_back(keys::unlockedPlayer(vehicleContent().vehicles[i].playerID));
        // A mission level uses up the try of the vehicle driven (position 0 here); nothing else.
        if (std::string(GetParam()) == "Racing" || i != 0)
            untouched.push_back(keys::allPlayers(static_cast<int32_t>(i)));
    }
    for (const std::string& key : untouched) EXPECT_FALSE(prefs().hasKey(key)) << key;
}

TEST_F(FreeDrive, AMissionLevelUsesUpTheTryOfTheChosenVehicleAndARaceDoesNot) {
    for (const char* scene : {"Racing", "FreeDriveGameplay"}) {
        // The values are set again on each pass, so the second scene starts from one try whatever
        // the first did. Vehicle 2 serves as the control that must keep its try.
        SaveData::Instance().setFinalPlayer(3);
        prefs().setInt(keys::allPlayers(3), 1);
        prefs().setInt(keys::allPlayers(2), 1);
        loadNow(scene);
        frames(1);
        // Loading the level is enough to use up the try: in free drive the value goes from 1 to 0
        // without any driving, while the race leaves it at 1.
        EXPECT_EQ(prefs().getInt(keys::allPlayers(3)), std::string(scene) == "FreeDriveGameplay" ? 0 : 1)
            << scene;
        EXPECT_EQ(prefs().getInt(keys::allPlayers(2)), 1) << "another vehicle's try stays, " << scene;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, NoProgress, ::testing::Values("FreeDriveGameplay"));

}  // namespace
}  // namespace br
