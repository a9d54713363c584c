// The mission scene as the game builds it: every main-mode level in its world with its volumes, free
// driving in each free mode's world, walking to the truck with the on-screen stick, the cargo in the bed,
// and the level panels' counts against the levels that exist.
#include <gtest/gtest.h>

#include "missions/game_controller.h"
#include "missions/mission_glue.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/vehicles/car_controller.h"
#include "platform/world/environment.h"
#include "platform/world/world.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/game_content.h"
#include "scenes/mission_content.h"
#include "scenes/mission_places.h"
#include "scenes/ui_helpers.h"
#include "scenes/vehicle_content.h"
#include "scenes/vehicle_models.h"
#include "support/world.h"

namespace br {
namespace {

// Builds the mission scene in a headless test world and reads it back by object name, tag and
// component. The constructor registers the scenes, then play() stores a mode and level and loads
// "Gameplay"; tests click buttons, hold touches or keys and advance time with frames() and
// seconds(). Expected values come from the mission content, so the level tests compare what was
// built with what the content names. Steps build on each other: the call must open before it can
// be accepted, and the walk to the truck starts only after the call has run out. The last test
// leaves the scene aside and feeds text to the mission parser.
class GameplayScene : public test::World {
  protected:
    GameplayScene() { registerScenes(rt().scenes()); }
    // Mode and level are stored before the load because the scene is built from them. The mode
    // goes into the save and, through modeKeyValue(), into the preferences, since the two need not
    // hold the same number. `level` is a zero-based index into the mission levels.
    void play(int32_t mode, int32_t level = 0) {
        SaveData::Instance().setModeID(mode);
        prefs().setInt(keys::mode.name, modes::modeKeyValue(mode));
        SaveData::Instance().CurrentLevel = level;
        loadNow("Gameplay");
        // Lets the new scene run one frame, so callers see objects that have started; the level
        // clock has by then dropped one second below the level's time.
        frames(1);
    }
    GameController* gc() { return GameController::instance(); }
    // True only when the object exists, carries the tag and has a collider set as a trigger. A
    // missing object or collider gives false rather than a null dereference, so the caller's
    // expectation fails and the test goes on.
    static bool tagged(const char* name, const char* tag) {
        GameObject* g = findAnyByName(name);
        return g && g->compareTag(tag) && g->getComponent<Collider>() &&
               g->getComponent<Collider>()->isTrigger();
    }
};

/// Metres from `p` (on the ground plane) to the nearest point of the world's road lines.
float distanceToRoads(const br::World& world, glm::vec3 p) {
    // With no road lines the result stays at 1e30, so a check against an upper limit fails instead
    // of passing on a world without roads.
    float best = 1e30f;
    // Road points hold x and z, which is why q is compared with (p.x, p.z). The distance is to the
    // listed points, not to the stretch between two of them: with points at x = 0 and x = 10, a
    // place at x = 5 on the same line measures 5 m.
    for (const std::vector<glm::vec2>& line : world.roadLines())
        for (glm::vec2 q : line) best = std::min(best, glm::distance(q, glm::vec2(p.x, p.z)));
    return best;
}

// The parameter is a zero-based level index, used both to start the level and to look up its
// content entry.
class EveryLevel : public GameplayScene, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, StandsOnItsWorldsMarkersWithItsVolumesClockAndCall) {
    const int level = GetParam();
    // The index is not checked here, so the range given to the suite must not run past the levels
    // in the content.
    const MissionLevel& l = missionContent().levels[static_cast<size_t>(level)];
    play(modes::kMain, level);
    ASSERT_NE(gc(), nullptr);
    EXPECT_EQ(gc()->levels.size(), missionContent().levels.size());
    EXPECT_EQ(gc()->playableLevels, static_cast<int32_t>(missionContent().levels.size()));
    // One frame has run since the load, and the clock already shows one second less: a level of 60
    // seconds reads as 59.
    EXPECT_EQ(textOf("Timer_txt"), levelTimerText(static_cast<float>(l.time - 1)));
    br::World* world = br::World::current();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->desc().name, l.world);
    // Each place stands at its marker, on the world's ground.
    auto stands = [&](GameObject* g, const std::string& markerName, float within) {
        // Both lookups may come back null; either one turns into a failure with the marker's name,
        // so callers can pass the result of find() straight in.
        const Marker* m = world->marker(markerName);
        if (!m || !g) return ::testing::AssertionFailure() << "object or marker " << markerName << " missing";
        const glm::vec3 at = g->transform().position();
        // Only x and z count towards `within`; height is judged separately, because an object's
        // origin may sit somewhat above or below its marker.
        const float d = glm::distance(glm::vec2(at.x, at.z), glm::vec2(m->position.x, m->position.z));
        if (d > within)
            return ::testing::AssertionFailure() << g->name() << " is " << d << " m from " << markerName;
        if (std::abs(at.y - m->position.y) > 4.0f)
            return ::testing::AssertionFailure()
                   << g->name() << " at height " << at.y << ", ground " << m->position.y;
        return ::testing::AssertionSuccess();
    };
    // Same check by object name. The truck goes through stands() directly, as it is found by tag.
    auto near = [&](const std::string& object, const std::string& markerName, float within) {
        return stands(find(object), markerName, within);
    };
    EXPECT_TRUE(tagged("PickUp", tags::kPoint));
    EXPECT_TRUE(near("PickUp", l.pickup, 0.1f));
    EXPECT_TRUE(tagged("Destination", tags::kDestination));
    EXPECT_TRUE(near("Destination", l.destination, 0.1f));
    EXPECT_EQ(find("Destination")->children().front()->name(), "ArrivalMarker");
    // Object names count from 1 and the content's list from 0, so checkpoints[0] stands as
    // "CheckPoint1". Fail zones and water follow the same numbering.
    for (size_t i = 0; i < l.checkpoints.size(); ++i) {
        const std::string name = "CheckPoint" + std::to_string(i + 1);
        EXPECT_TRUE(tagged(name.c_str(), tags::kCheckPoint));
        EXPECT_TRUE(near(name, l.checkpoints[i], 0.1f));
    }
    for (size_t i = 0; i < l.fails.size(); ++i) {
        const std::string name = "FailZone" + std::to_string(i + 1);
        EXPECT_TRUE(tagged(name.c_str(), tags::kFailed));
        EXPECT_TRUE(near(name, l.fails[i], 0.1f));
    }
    for (size_t i = 0; i < l.water.size(); ++i) {
        GameObject* watch = find("Water" + std::to_string(i + 1));
        ASSERT_NE(watch, nullptr);
        // The reference must be set before the next line follows it to the water object, whose
        // name has to equal the level's entry.
        ASSERT_NE(watch->getComponent<waterSplash>()->water.get(), nullptr);
        EXPECT_EQ(watch->getComponent<waterSplash>()->water->gameObject()->name(), l.water[i]);
    }
    // Checked in both directions: a level that names a chest has one, and a level that names none
    // must not have one.
    EXPECT_EQ(find("Chest") != nullptr, !l.chest.empty());
    if (!l.chest.empty()) {
        EXPECT_TRUE(near("Chest", l.chest, 0.1f));
    }
    GameObject* truck = GameObject::findWithTag("Player1");
    ASSERT_NE(truck, nullptr);
    EXPECT_TRUE(stands(truck, l.spawn, 0.5f));
    // The level begins on foot, so the truck stands there but does not take driving input yet.
    EXPECT_FALSE(truck->getComponent<CarController>()->enabled());
    EXPECT_TRUE(near("characterPlayer", l.character, 0.1f));
    // The autopilot's way runs along the world's roads from the spawn through the pick-up to the end.
    const std::vector<glm::vec3>& way = find("Autopilot")->getComponent<MissionAutopilot>()->route;
    // Three points are the least that leave one between start and end; with fewer, the loop below
    // would check nothing and pass.
    ASSERT_GE(way.size(), 3u);
    float off = 0.0f;
    const glm::vec3 pick = find("PickUp")->transform().position();
    // Skips the first and last points, and those within 0.5 m of the pick-up, which may lie beside
    // the road. With five points, indices 1 to 3 are looked at. `off` keeps the worst distance
    // found.
    for (size_t i = 1; i + 1 < way.size(); ++i)
        if (glm::distance(glm::vec2(way[i].x, way[i].z), glm::vec2(pick.x, pick.z)) > 0.5f)
            off = std::max(off, distanceToRoads(*world, way[i]));
    EXPECT_LT(off, 1.0f) << "a point of the way is off the roads";
    EXPECT_LT(glm::distance(way.back(), find("Destination")->transform().position()), 3.0f);
    // The call opens about a second into the level; the extra 0.05 s steps past that moment.
    seconds(1.05);
    EXPECT_TRUE(isActive("phoneCallPanel"));
    EXPECT_TRUE(ui::layoutProblems(find("phoneCallPanel")).empty());
    EXPECT_TRUE(ui::layoutProblems(find("LevelComplete")).empty());
    ASSERT_TRUE(click("acceptCall"));
    frames(1);
    EXPECT_EQ(textOf("conversation"), l.lines[0]);
    EXPECT_EQ(textOf("Mode2AllLevelsObjective"), l.objective);
}

// The end of Range is exclusive, so this runs levels 0 to 9. A level added to the content needs a
// larger end here to be covered.
INSTANTIATE_TEST_SUITE_P(Main, EveryLevel, ::testing::Range(0, 10));

// One free mode to run; `name` becomes the suffix of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct FreeCase {
    const char* name;
    int32_t mode;
};

class FreeDriving : public GameplayScene, public ::testing::WithParamInterface<FreeCase> {};

// Free driving skips the walk and the call: the character is hidden, the controller is on and the
// main camera is in use from the start. The world and the spawn place are then compared with what
// the content gives for the mode.
TEST_P(FreeDriving, StartsInTheTruckOfItsOwnWorldWithoutCallOrClock) {
    play(GetParam().mode);
    seconds(1.0);
    EXPECT_FALSE(isActive("phoneCallPanel"));
    EXPECT_FALSE(isActive("TimerPanel"));
    EXPECT_TRUE(isActive("freeModeStart"));
    EXPECT_TRUE(isActive("SpeedPanel"));
    EXPECT_TRUE(isActive("GearPanel"));
    EXPECT_FALSE(isActive("characterPlayer"));
    EXPECT_TRUE(GameObject::findWithTag("Player1")->getComponent<CarController>()->enabled());
    EXPECT_EQ(Camera::main()->gameObject()->name(), "Main Camera");
    const MissionsContent& c = missionContent();
    // Two modes have a world of their own; the remaining case, kFree, falls through to freeWorld.
    const std::string& world = GetParam().mode == modes::kThird    ? c.mode3World
                               : GetParam().mode == modes::kFourth ? c.mode4World
                                                                   : c.freeWorld;
    // Out in the world file's terrain, from its spawn marker.
    br::World* terrain = br::World::current();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->desc().name, world);
    // Asserted first because the distance check below reads the marker's position without a test
    // for null.
    ASSERT_NE(terrain->marker("spawn"), nullptr);
    const glm::vec3 at = GameObject::findWithTag("Player1")->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(terrain->marker("spawn")->position.x,
                                                             terrain->marker("spawn")->position.z)),
              2.0f);
    // The camera clears to the environment's horizon colour, so the far edge of the terrain blends
    // into the sky. Red and blue are compared with a small tolerance for float rounding.
    const Color sky = environmentOf(terrain->desc().environment).skyHorizon;
    const Color bg = Camera::main()->backgroundColor;
    EXPECT_NEAR(bg.r, sky.r, 1e-4f);
    EXPECT_NEAR(bg.b, sky.b, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, FreeDriving,
                         ::testing::Values(FreeCase{"Free", modes::kFree}, FreeCase{"Third", modes::kThird},
                                           FreeCase{"Fourth", modes::kFourth}),
                         [](const auto& info) { return std::string(info.param.name); });

// Plays the start of a mission as a player would: take the call, wait for it to end, push the
// stick until the enter button appears, press it. Camera, readouts and controls are checked on
// both sides of that press, since they must change over together.
TEST_F(GameplayScene, TheStickWalksTheCharacterToTheTruckAndGettingInHandsOverTheView) {
    play(modes::kMain);
    seconds(1.05);
    ASSERT_TRUE(click("acceptCall"));
    // Long enough for the conversation to run out, after which the prompt to go to the truck
    // shows.
    seconds(12.1);
    ASSERT_TRUE(isActive("goToTheTruck"));
    EXPECT_EQ(Camera::main()->gameObject()->name(), "CharacterCamera");
    // On foot the truck's speed, gear and engine readouts stay hidden.
    for (const char* readout : {"SpeedPanel", "GearPanel", "RpmPanel"})
        EXPECT_FALSE(isActive(readout)) << readout;
    // Hold the upper part of the stick: straight ahead, which faces the truck.
    const RectLayout::Rect r = find("moveStick")->getComponent<RectLayout>()->screenRect(Input::screenSize());
    Touch t;
    // 0.45 of the height above the centre lies just inside the top edge, which is at 0.5. On a
    // base 200 units high the thumb is 90 above the middle.
    t.position = r.center() + glm::vec2(0.0f, 0.45f * r.extent().y);
    t.phase = TouchPhase::Stationary;
    // The touch stays down over the following frames until the list is replaced, which is how the
    // walk goes on through the loop below.
    Input::setTouches({t});
    frames(1);
    // The knob follows the thumb towards the top of the base and stays inside it.
    const RectLayout::Rect knob =
        GameObject::find("HUD/touchControlsCanvas/ThirdPersonControls/moveStick/Thumb")
            ->getComponent<RectLayout>()
            ->screenRect(Input::screenSize());
    EXPECT_NEAR(knob.center().x, r.center().x, 0.5f);
    // The knob has to move clearly upwards, by more than a fifth of the base's height, while its
    // top edge may pass the base's by no more than half a unit.
    EXPECT_GT(knob.center().y - r.center().y, 0.2f * r.extent().y);
    EXPECT_LE(knob.max.y, r.max.y + 0.5f);
    // Walks for at most 300 frames and stops as soon as the button shows. If it does not show, the
    // loop still ends and the assertion after it fails.
    for (int i = 0; i < 300 && !isActive("enterTruckBtn"); ++i) frames(1);
    // The thumb is lifted before the button is clicked; one frame later the knob must be back
    // exactly at the centre.
    Input::setTouches({});
    frames(1);
    EXPECT_EQ(GameObject::find("HUD/touchControlsCanvas/ThirdPersonControls/moveStick/Thumb")
                  ->getComponent<RectLayout>()
                  ->screenRect(Input::screenSize())
                  .center(),
              r.center());
    ASSERT_TRUE(isActive("enterTruckBtn"));
    ASSERT_TRUE(click("enterTruckBtn"));
    frames(1);
    EXPECT_FALSE(isActive("characterPlayer"));
    EXPECT_FALSE(isActive("TruckEnterVolume"));
    EXPECT_TRUE(isActive("CarControls"));
    for (const char* readout : {"SpeedPanel", "GearPanel", "RpmPanel"})
        EXPECT_TRUE(isActive(readout)) << readout;
    EXPECT_TRUE(isActive("PickUp"));
    EXPECT_TRUE(GameObject::findWithTag("Player1")->getComponent<CarController>()->enabled());
    EXPECT_EQ(Camera::main()->gameObject()->name(), "Main Camera");
}

// Walking round the truck close by its sides, and turning away from it with the truck behind the back,
// the camera behind the character never shows the inside of the truck or of the ground: it comes in front
// of the truck instead.
class WalkingRound : public GameplayScene, public ::testing::WithParamInterface<int32_t> {};

// The parameter is a vehicle index. The walker is set down at 24 places round the truck, and in
// each frame the camera's position is tested against the truck's shapes and the ground height.
// Failures are counted and reported once at the end, not frame by frame.
TEST_P(WalkingRound, TheCameraStaysOutOfTheTruckAndOutOfTheGround) {
    // Must come before play(), because the scene builds the vehicle that the save names.
    SaveData::Instance().setFinalPlayer(GetParam());
    play(modes::kMain);
    seconds(1.05);
    ASSERT_TRUE(click("acceptCall"));
    seconds(12.1);
    GameObject* truck = GameObject::findWithTag("Player1");
    GameObject* walker = find("characterPlayer");
    GameObject* cam = find("CharacterCamera");
    ASSERT_TRUE(truck && walker && cam);
    const VehicleFit fit =
        vehicleFit(vehicleContent().vehicles[static_cast<size_t>(SaveData::Instance().finalPlayer())]);
    const br::World* world = br::World::current();
    ASSERT_NE(world, nullptr);
    // Inside the truck: inside one of the shapes it is drawn with (each a unit box or cylinder scaled to
    // its size), with the camera's near plane as a margin.
    std::vector<Transform*> shapes;
    // The drawn parts are the children of "Body"; their transforms are gathered once and still
    // follow the truck if it moves.
    for (const auto& part : truck->transform().find("Body")->gameObject()->children())
        shapes.push_back(&part->transform());
    auto inside = [&](glm::vec3 p) {
        for (Transform* t : shapes) {
            // The point is taken into the part's own space, where the part reaches from -0.5 to
            // 0.5 on each axis. The 0.12 m margin is divided by the scale to match: for a part 2 m
            // wide it is 0.06, so the limit of 0.56 means 1.12 m from the centre. The lower bound
            // on the scale avoids dividing by zero on a flat part. A cylinder is tested as its
            // enclosing box.
            const glm::vec3 l = t->inverseTransformPoint(p), s = t->lossyScale();
            const glm::vec3 margin = 0.12f / glm::max(s, glm::vec3(1e-3f));
            if (std::abs(l.x) < 0.5f + margin.x && std::abs(l.y) < 0.5f + margin.y &&
                std::abs(l.z) < 0.5f + margin.z)
                return true;
        }
        return false;
    };
    // Round the truck, close by its sides, walking on along the way round.
    const glm::vec3 centre =
        truck->transform().transformPoint({0.0f, 0.0f, 0.5f * (fit.boundsMin.z + fit.boundsMax.z)});
    // Half-axes of the ellipse to walk on, 0.8 m outside the truck's bounds. With boundsMax.x at 1
    // and z from -3 to 3, they are 1.8 and 3.8.
    const float rx = fit.boundsMax.x + 0.8f, rz = 0.5f * (fit.boundsMax.z - fit.boundsMin.z) + 0.8f;
    int inTruck = 0, inGround = 0, looked = 0;
    Input::setKey(KeyCode::W, true);
    // 24 steps of 15 degrees make one full round.
    for (int step = 0; step < 24; ++step) {
        const float a = glm::radians(15.0f * static_cast<float>(step));
        const glm::vec3 at = centre + truck->transform().right() * (rx * std::cos(a)) +
                             truck->transform().forward() * (rz * std::sin(a));
        // The derivative of `at` by the angle, so it points along the ellipse. At angle 0 the
        // walker is on the truck's right and `on` points forward.
        const glm::vec3 on = truck->transform().right() * (-rx * std::sin(a)) +
                             truck->transform().forward() * (rz * std::cos(a));
        // Set just above the terrain so that the character does not start a step inside the
        // ground.
        walker->transform().setPosition({at.x, world->heightAt(at.x, at.z) + 0.05f, at.z});
        // Yaw 0 looks along +z, hence atan2(x, z) and not the usual (y, x) order: a direction
        // along +x gives 90 degrees.
        walker->transform().setEulerAngles({0.0f, glm::degrees(std::atan2(on.x, on.z)), 0.0f});
        // 90 frames a step, so 24 * 90 = 2160 camera positions are looked at in all.
        for (int f = 0; f < 90; ++f) {
            // A third of the time walking on round it, the rest standing turned away from it, the truck
            // behind.
            Input::setKey(KeyCode::W, f < 30);
            if (f == 30) {
                const glm::vec3 out = at - centre;
                walker->transform().setEulerAngles({0.0f, glm::degrees(std::atan2(out.x, out.z)), 0.0f});
            }
            frames(1);
            const glm::vec3 p = cam->transform().position();
            // A bool adds as 0 or 1, so both sums count frames.
            inTruck += inside(p);
            inGround += p.y < world->heightAt(p.x, p.z) + 0.05f;
            ++looked;
        }
    }
    Input::setKey(KeyCode::W, false);
    EXPECT_EQ(inTruck, 0) << "frames (of " << looked << ") with the camera inside the truck";
    EXPECT_EQ(inGround, 0) << "frames with the camera under the ground";
}

// The Pickup and the tallest truck, the Hauler.
INSTANTIATE_TEST_SUITE_P(Vehicles, WalkingRound, ::testing::Values(0, 1));

TEST_F(GameplayScene, TheAutopilotBringsTheTruckToThePickUpWhereLooseCargoIsLoaded) {
    play(modes::kMain);
    seconds(1.05);
    ASSERT_TRUE(click("acceptCall"));
    seconds(12.1);
    // Shows the button by hand in place of the walk to the truck, which has a test of its own.
    find("enterTruckBtn")->setActive(true);
    ASSERT_TRUE(click("enterTruckBtn"));
    find("Autopilot")->getComponent<MissionAutopilot>()->autoDrive();
    // Waits for at most 40 seconds at 60 frames a second, 2400 frames, and leaves early once the
    // first crate exists.
    for (int i = 0; i < 60 * 40 && !find("Cargo1"); ++i) frames(1);
    GameObject* crate = find("Cargo1");
    ASSERT_NE(crate, nullptr) << "no cargo loaded within 40 s";
    EXPECT_TRUE(crate->compareTag(tags::kDrop));
    EXPECT_NE(crate->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(levelTask::instance()->taskNumber, 1);
    // Gives the loose crate time to settle, so the position below is where it rests and not where
    // it was dropped.
    seconds(2.0);
    GameObject* truck = GameObject::findWithTag("Player1");
    // In the truck's own space the check does not depend on where or at what angle it has stopped:
    // negative z is behind its origin.
    const glm::vec3 local = truck->transform().inverseTransformPoint(crate->transform().position());
    EXPECT_LT(local.z, 0.0f) << "in the bed, behind the cab";
    EXPECT_GT(local.y, 1.5f) << "on the bed, not on the ground";
}

TEST_F(GameplayScene, EveryShippedLevelResolvesInItsWorld) {
    // Comparing with an empty list rather than asking empty() makes a failure print the problems
    // themselves.
    EXPECT_EQ(missionWorldProblems(missionContent()), std::vector<std::string>{});
}

TEST_F(GameplayScene, MissingAndMalformedMarkersPlayOnSafePlacesWithAMessage) {
    // Level 1 moved into a world without its markers, with a point (not a box) for a fail zone.
    MissionsContent& c = Runtime::current().local<MissionsContent>();
    // Called for its effect: the levels must be loaded before front() below is used. `c` refers to
    // the runtime's own content, so the edits are what the scene will read.
    missionContent();
    MissionLevel& l = c.levels.front();
    l.world = "desert";
    l.spawn = "no such spawn";
    l.pickup = "no such pickup";
    l.checkpoints = {"checkpoint 1", "no such checkpoint"};
    l.fails = {"camp"};
    l.chest = "no such chest";
    // Starts capturing before the load, since the messages are written while the scene is built.
    LogCapture log;
    play(modes::kMain, 0);
    for (const char* line :
         {"no marker \"no such spawn\" for the spawn in world \"desert\"",
          "no marker \"no such pickup\" for the pick-up", "no marker \"no such checkpoint\"",
          "fail zone \"camp\" in world \"desert\" is a point", "no marker \"no such chest\""})
        EXPECT_TRUE(log.contains(LogLevel::Error, line)) << line;
    const br::World* world = br::World::current();
    ASSERT_NE(world, nullptr);
    const glm::vec3 spawn = world->marker("spawn")->position;
    const glm::vec3 truck = GameObject::findWithTag("Player1")->transform().position();
    // With its own marker missing, the truck falls back to the world's "spawn" marker.
    EXPECT_LT(glm::distance(glm::vec2(truck.x, truck.z), glm::vec2(spawn.x, spawn.z)), 0.5f);
    EXPECT_NE(find("CheckPoint1"), nullptr);
    // A checkpoint without a marker is left out, while the one before it stays.
    EXPECT_EQ(find("CheckPoint2"), nullptr);
    ASSERT_NE(find("FailZone1"), nullptr);
    // A point gives no extent, so the zone gets a default box of 10 by 4 by 10 m.
    EXPECT_EQ(find("FailZone1")->getComponent<BoxCollider>()->size(), glm::vec3(10.0f, 4.0f, 10.0f));
    EXPECT_EQ(find("Chest"), nullptr);
    const glm::vec3 pick = find("PickUp")->transform().position();
    // The pick-up cannot simply be dropped, as the mission needs it; it is placed 60 m from the
    // spawn instead.
    EXPECT_NEAR(glm::distance(glm::vec2(pick.x, pick.z), glm::vec2(spawn.x, spawn.z)), 60.0f, 0.5f);
    // And it still plays: the call comes.
    seconds(1.05);
    EXPECT_TRUE(isActive("phoneCallPanel"));
    loadMissionContent(contentDir());
}

TEST_F(GameplayScene, ResultAndPausePanelsHideTheLevelBehindThem) {
    play(modes::kMain);
    for (const char* panel : {"LevelComplete", "LevelFailed", "PauseMenu", "FakeFailedPanel"}) {
        // The "Box" child is the panel's backing. Its alpha must be exactly 1, as anything less
        // lets the scene show through.
        GameObject* box = findAnyByName(panel)->transform().find("Box")->gameObject();
        ASSERT_NE(box->getComponent<Image>(), nullptr) << panel;
        EXPECT_EQ(box->getComponent<Image>()->color.a, 1.0f) << panel << ": the scene shows through";
    }
}

TEST_F(GameplayScene, EveryLevelButtonOfTheMainPanelHasItsLevel) {
    const LevelPanelsContent& panels = gameContent().levels;
    const size_t levels = missionContent().levels.size();
    EXPECT_EQ(static_cast<size_t>(panels.main), levels);
    // The count of playable levels may exceed the levels that exist but not fall short, or some
    // buttons would stay shut.
    EXPECT_GE(static_cast<size_t>(panels.playableLevels), levels);
}

// Needs no scene, hence a plain TEST. It starts from one valid level and changes a single field
// per case, so each error can come only from that change.
TEST(MissionContent, RefusesLevelsThatCannotBePlayed) {
    const std::string world = R"("freeWorld":"a","mode3World":"a","mode4World":"a",)";
    const std::string level =
        R"({"world":"a","objective":"o","reward":1,"time":60,"spawn":"s","character":"c","pickup":"p",)"
        R"("destination":"d","lines":["1","2","3"]})";
    // Replaces the first occurrence of `from` in a copy of the valid level and wraps it as a whole
    // file. `from` must occur in the level text, or replace() throws std::out_of_range.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string l = level;
        return "{" + world + R"("levels":[)" + l.replace(l.find(from), from.size(), to) + "]}";
    };
    // `error` is a part of the expected message, mostly the path to the field, so the rest of the
    // wording may change freely.
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"{" + world + R"("levels":[)" + level + "]}", ""},
        {"{" + world + R"("levels":[])" + "}", "/levels: expected from 1 to 20 levels"},
        {with(R"("world":"a")", R"("world":"../a")"), "/levels/0/world: expected the name of a world file"},
        {with(R"(["1","2","3"])", R"(["1"])"), "/levels/0/lines: expected three lines"},
        {with(R"("pickup":"p")", R"("pickup":[0,50])"), "/levels/0/pickup"},
        {with(R"("pickup":"p")", R"("pickup":"")"), "/levels/0/pickup: expected a marker name"},
        {with(R"("destination":"d")", R"("destination":"d","fails":"f")"), "/levels/0/fails"},
        {with(R"("time":60)", R"("time":5)"), "/levels/0/time"},
        {with(R"("time":60)", R"("time":60,"spawnPoint":"x")"), "spawnPoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            MissionsContent m = readContentText(c.text, "content/missions.json", [](const ContentNode& n) {
                return parseMissions(n, "content/missions.json");
            });
            // Reached only when the text was accepted, so a case that names an error fails here.
            EXPECT_STREQ(c.error, "");
            EXPECT_EQ(m.levels.size(), 1u);
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            // The counterpart for texts that were refused: it fails for the valid case, which the
            // search above would let through.
            EXPECT_STRNE(c.error, "");
        }
    }
}

}  // namespace
}  // namespace br
