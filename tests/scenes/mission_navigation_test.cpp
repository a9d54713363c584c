// Way-finding in the mission scene: a trailer level's trailer couples to the truck's hitch, which opens
// its pick-up and turns the route line and the pointer towards the destination; the autopilot couples
// it by itself; the camera views cycle from the button; the engine note follows the truck.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "missions/map_line.h"
#include "missions/mission_glue.h"
#include "missions/mission_route.h"
#include "missions/mission_scripts.h"
#include "missions/trailer_coupling.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/input.h"
#include "platform/ui/mini_map.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/world/water.h"
#include "platform/world/world.h"
#include "platform/world/world_map.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/mission_content.h"
#include "scenes/vehicle_addons.h"
#include "support/world.h"
#include "vehicle/camera_addons.h"
#include "vehicle/car_sound_system.h"

namespace br {
namespace {

class MissionWays : public test::World {
  protected:
    MissionWays() { registerScenes(rt().scenes()); }
    // Starts main-mode level `level` with the player in the truck.
    GameObject* drive(int level) {
        SaveData::Instance().setModeID(modes::kMain);
        prefs().setInt(keys::mode.name, modes::modeKeyValue(modes::kMain));
        SaveData::Instance().CurrentLevel = level;
        loadNow("Gameplay");
        frames(1);
        // The call, the conversation, then into the truck.
        seconds(1.05);
        EXPECT_TRUE(click("acceptCall"));
        seconds(12.1);
        find("enterTruckBtn")->setActive(true);
        EXPECT_TRUE(click("enterTruckBtn"));
        frames(2);
        return GameObject::findWithTag("Player1");
    }
    // Starts the first level with a trailer with the player in the truck; false without such a level
    // or without its trailer.
    bool driveTrailerLevel(GameObject*& truck, GameObject*& trailer) {
        const int level = trailerLevel();
        if (level < 0) return false;
        truck = drive(level);
        trailer = find("Trailer");
        return truck && trailer;
    }
    static int trailerLevel() {
        const auto& levels = missionContent().levels;
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].trailer) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(MissionWays, TheTrailerCouplesOnceAndThenTheWayLeadsToTheDestination) {
    GameObject *truck = nullptr, *trailer = nullptr;
    ASSERT_TRUE(driveTrailerLevel(truck, trailer)) << "no level with a trailer, no truck or no trailer";
    auto* route = find("MissionRoute")->getComponent<MissionRoute>();
    ASSERT_NE(levelTask::instance(), nullptr) << "the task did not start";
    ASSERT_TRUE(levelTask::instance()->isActiveAndEnabled());
    EXPECT_EQ(route->goal(), find("CouplePoint")) << "first to the trailer";
    EXPECT_FALSE(isActive("PickUp")) << "the pick-up waits for the trailer";
    seconds(1.0);
    MapLine* line = MapLine::instance();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->gameObject()->parent(), truck);
    EXPECT_EQ(line->path().status, NavPathStatus::Complete);
    EXPECT_GE(line->getComponent<LineRenderer>()->positionCount(), 2);
    EXPECT_FALSE(find("pointer")->activeInHierarchy());
    EXPECT_TRUE(trailer->getComponent<Rigidbody>()->isSleeping() ||
                glm::length(trailer->getComponent<Rigidbody>()->velocity()) < 0.2f)
        << "the trailer does not stand still on its wheels and stand";

    // Back the truck onto the coupling point, facing the way the trailer does.
    const SimpleVehicleDesc model;
    truck->transform().setRotation(trailer->transform().rotation());
    truck->transform().setPosition(trailer->transform().position() -
                                   trailer->transform().rotation() * hitchPoint(model) +
                                   glm::vec3(0, 0.05f, 0));
    truck->getComponent<Rigidbody>()->setVelocity(glm::vec3(0.0f));
    frames(3);
    auto* hinge = trailer->getComponent<HingeJoint>();
    EXPECT_EQ(hinge->connectedBody(), truck->getComponent<Rigidbody>());
    EXPECT_TRUE(hinge->enabled());
    EXPECT_FALSE(isActive("TrailerStand"));
    EXPECT_FALSE(isActive("CouplePoint"));
    EXPECT_EQ(find("JointConnector"), nullptr);
    EXPECT_TRUE(find("pointer")->activeInHierarchy()) << "the pointer shows after coupling";
    EXPECT_EQ(route->goal(), levelTask::instance()->point2.get());
    seconds(2.0);
    EXPECT_EQ(levelTask::instance()->taskNumber, 1) << "coupling counts as the pick-up";
    EXPECT_EQ(line->target.get(), levelTask::instance()->point2.get());
    EXPECT_TRUE(hinge->holding());
    // The pointer aims at the destination.
    const glm::vec3 toGoal =
        levelTask::instance()->point2->transform().position() - find("pointer")->transform().position();
    EXPECT_GT(glm::dot(glm::normalize(toGoal), find("pointer")->transform().forward()), 0.99f);
}

// Where a truck stands with its pin `side` metres beside the coupling point, in line with the trailer.
void backedOnto(GameObject* truck, GameObject* trailer, float side) {
    const SimpleVehicleDesc model;
    truck->transform().setRotation(trailer->transform().rotation());
    truck->transform().setPosition(trailer->transform().position() + trailer->transform().right() * side -
                                   trailer->transform().rotation() * hitchPoint(model) +
                                   glm::vec3(0, 0.05f, 0));
    truck->getComponent<Rigidbody>()->setVelocity(glm::vec3(0.0f));
}

TEST_F(MissionWays, APinAnywhereOverTheRingCouplesAndOneBesideItDoesNot) {
    GameObject *truck = nullptr, *trailer = nullptr;
    ASSERT_TRUE(driveTrailerLevel(truck, trailer)) << "no level with a trailer, no truck or no trailer";
    ASSERT_NE(find("CoupleHintText"), nullptr);
    EXPECT_TRUE(find("CoupleHintText")->activeInHierarchy()) << "no hint while the trailer waits";
    // Beside the ring: nothing; near its edge (the old connector took 0.8 m): coupled.
    const float edge = 0.5f * find("CoupleRing")->transform().localScale().x - 0.15f;
    const struct {
        float side;
        bool couples;
    } cases[] = {{-(edge + 1.3f), false}, {edge + 1.3f, false}, {-edge, true}};
    for (const auto& c : cases) {
        backedOnto(truck, trailer, c.side);
        frames(3);
        EXPECT_EQ(find("JointConnector") == nullptr, c.couples) << "pin " << c.side << " m beside the point";
        EXPECT_EQ(trailer->getComponent<HingeJoint>()->connectedBody() == truck->getComponent<Rigidbody>(),
                  c.couples);
    }
    EXPECT_GT(edge, 0.8f) << "the ring is no wider than the old connector";
    EXPECT_FALSE(find("coupleTheTrailer")->activeInHierarchy()) << "the hint outlives the coupling";
}

TEST_F(MissionWays, BackingOntoTheTrailerTheCameraLooksDownOnTheRingAndAfterCouplingFollowsTheTruck) {
    GameObject *truck = nullptr, *trailer = nullptr;
    ASSERT_TRUE(driveTrailerLevel(truck, trailer)) << "no level with a trailer, no truck or no trailer";
    auto* follow = find("Main Camera")->getComponent<CarCamera>();
    ASSERT_NE(follow, nullptr);
    const float distance = follow->distance, height = follow->height;
    const glm::vec3 ring = find("CouplePoint")->transform().position();
    const glm::vec3 on = trailer->transform().forward();
    auto park = [&](float ahead, float turn) {
        backedOnto(truck, trailer, 0.0f);
        truck->transform().setPosition(truck->transform().position() + on * ahead);
        truck->transform().setRotation(trailer->transform().rotation() *
                                       glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0)));
    };
    // Facing the trailer, or far up the road: the camera stays behind the truck.
    const struct { float ahead, turn; } away[] = {{7.0f, 180.0f}, {40.0f, 0.0f}};
    for (const auto& c : away) {
        park(c.ahead, c.turn);
        seconds(0.5);
        EXPECT_EQ(follow->target.get(), truck) << c.ahead << " m ahead turned " << c.turn;
    }
    // In the lane, facing the trailer's way: from high over the trailer, looking down at the ring and the
    // truck's tail.
    park(7.0f, 0.0f);
    seconds(2.5);
    EXPECT_NE(follow->target.get(), truck);
    const Transform& cam = find("Main Camera")->transform();
    const glm::vec3 pin = truck->transform().find("HitchPin")->position();
    EXPECT_GT(cam.position().y - ring.y, 5.0f) << "not raised";
    EXPECT_LT(glm::dot(cam.position() - ring, on), 0.0f) << "not over the trailer's side of the ring";
    for (glm::vec3 seen : {ring, pin})
        EXPECT_GT(glm::dot(glm::normalize(seen - cam.position()), cam.forward()),
                  std::cos(glm::radians(25.0f)))
            << "out of the middle of the view";
    // Paused, the view keeps still; coupled, the camera follows the truck again from its usual place.
    ASSERT_TRUE(click("gamePause"));
    frames(2);
    EXPECT_NE(follow->target.get(), truck);
    ASSERT_TRUE(click("resume"));
    backedOnto(truck, trailer, 0.0f);
    frames(3);
    ASSERT_EQ(find("JointConnector"), nullptr) << "not coupled";
    EXPECT_EQ(follow->target.get(), truck);
    EXPECT_EQ(follow->distance, distance);
    EXPECT_EQ(follow->height, height);
}

TEST_F(MissionWays, TheAutopilotGoesRoundTheTrailerBacksOntoTheHitchAndTowsIt) {
    GameObject *truck = nullptr, *trailer = nullptr;
    ASSERT_TRUE(driveTrailerLevel(truck, trailer)) << "no level with a trailer, no truck or no trailer";
    int started = 0;
    Dorse::_Mission_OnStart().add(this, [&](int, GameObject*) { ++started; });
    auto* pilot = find("Autopilot")->getComponent<MissionAutopilot>();
    ASSERT_NE(pilot, nullptr);
    ASSERT_NE(pilot->connector.get(), nullptr) << "the trailer level gave the autopilot no trailer";
    pilot->autoDrive();
    EXPECT_EQ(pilot->phase(), MissionAutopilot::Phase::ToTrailer);
    // It must come to the trailer from ahead of it, backing: every phase in turn, each once at least.
    std::vector<MissionAutopilot::Phase> seen{pilot->phase()};
    float closest = 1e9f;
    for (int i = 0; i < 60 * 60 && pilot->phase() != MissionAutopilot::Phase::Towing; ++i) {
        frames(1);
        if (pilot->phase() != seen.back()) seen.push_back(pilot->phase());
        // Its body keeps clear of the trailer's on the way round.
        if (seen.back() == MissionAutopilot::Phase::ToTrailer)
            closest = std::min(closest, glm::distance(truck->transform().position(),
                                                      trailer->transform().position() -
                                                          trailer->transform().forward() * 3.4f));
    }
    Dorse::_Mission_OnStart().remove(this);
    ASSERT_EQ(pilot->phase(), MissionAutopilot::Phase::Towing) << "not coupled within a minute";
    EXPECT_EQ(started, 1) << "the coupling event fired " << started << " times";
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[1], MissionAutopilot::Phase::LiningUp);
    EXPECT_EQ(seen[2], MissionAutopilot::Phase::Backing);
    EXPECT_GT(closest, 3.0f) << "it ran into the trailer on the way round";
    auto* hinge = trailer->getComponent<HingeJoint>();
    EXPECT_EQ(hinge->connectedBody(), truck->getComponent<Rigidbody>());
    EXPECT_TRUE(hinge->holding());
    EXPECT_GT(glm::dot(truck->transform().forward(), trailer->transform().forward()), 0.95f)
        << "it backed on at an angle";
    // Towing: the trailer follows on the hitch, and the pick-up counted.
    const glm::vec3 from = trailer->transform().position();
    seconds(4.0);
    EXPECT_GT(glm::distance(trailer->transform().position(), from), 5.0f) << "the trailer was left standing";
    const glm::vec3 pin = truck->transform().find("HitchPin")->position();
    EXPECT_LT(glm::distance(pin, trailer->transform().position()), 0.5f) << "the hitch let the trailer go";
    EXPECT_EQ(levelTask::instance()->taskNumber, 1);
}

TEST(CouplingAdvice, SaysWhatToDoFromWhereTheTruckIs) {
    // The trailer's nose at the origin facing +Z; the lane to back down runs along +Z.
    const glm::vec3 point{0.0f}, facing{0.0f, 0.0f, 1.0f}, north{0.0f, 0.0f, 1.0f};
    const struct {
        glm::vec3 pin, forward;
        const char* says;
    } cases[] = {
        {{0.0f, 0.0f, -60.0f}, north, "Hitch up the trailer: follow the line to it"},
        {{3.0f, 0.0f, -10.0f}, north, "Drive past the trailer and stop in the lane ahead of it"},
        {{0.0f, 0.0f, 8.0f}, {0.0f, 0.0f, -1.0f}, "Drive past the trailer and stop in the lane ahead of it"},
        {{0.0f, 0.0f, 6.0f}, north, "Back onto the ring: 6.0 m"},
        // The ring is to the truck's right (+X is right of +Z): backing, the wheel turns that way.
        {{-1.0f, 0.0f, 4.0f}, north, "Back onto the ring: 4.1 m, steer right"},
        {{1.0f, 0.0f, 4.0f}, north, "Back onto the ring: 4.1 m, steer left"},
    };
    for (const auto& c : cases) EXPECT_EQ(couplingAdvice(c.pin, c.forward, point, facing), c.says);
}

TEST_F(MissionWays, TheViewButtonCyclesTheCamerasAndTheEngineNoteFollowsTheTruck) {
    // Stored before the scene loads, so that driving starts in view 2. The clicks then go from 2
    // round to 0, on to 1, and through 2 back to 0.
    prefs().setInt(CamSelecter::kKey, 2);
    GameObject* truck = drive(0);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(Camera::main()->gameObject()->name(), "HighCamera");
    ASSERT_TRUE(click("CamSelectButton"));
    EXPECT_EQ(Camera::main()->gameObject()->name(), "Main Camera");
    EXPECT_EQ(prefs().getInt(CamSelecter::kKey, -1), 0);
    // The bonnet view, shown for the first time while driving, mounts on this truck's bonnet.
    ASSERT_TRUE(click("CamSelectButton"));
    frames(2);
    GameObject* bonnet = find("BonnetCamera");
    EXPECT_EQ(Camera::main()->gameObject(), bonnet);
    EXPECT_EQ(prefs().getInt(CamSelecter::kKey, -1), 1);
    ASSERT_NE(bonnet->parent(), nullptr);
    EXPECT_EQ(bonnet->parent()->name(), "CAR_BONNET");
    EXPECT_EQ(bonnet->parent()->parent(), truck) << "mounted on another truck";
    EXPECT_LT(glm::distance(bonnet->transform().position(), truck->transform().position()), 4.0f);
    ASSERT_TRUE(click("CamSelectButton"));
    ASSERT_TRUE(click("CamSelectButton"));

    auto* sound = truck->getComponent<CarSoundSystem>();
    ASSERT_NE(sound, nullptr);
    auto* engine = truck->transform().find("EngineSound")->gameObject()->getComponent<EngineSound>();
    auto* car = truck->getComponent<CarController>();
    Input::setKey(KeyCode::W, true);
    seconds(2.0);
    Input::setKey(KeyCode::W, false);
    EXPECT_GT(std::abs(car->carRpm()), 1.0f);
    // No frame runs after the key is released, so both sides still belong to the same last frame.
    EXPECT_FLOAT_EQ(engine->engineRpm, sound->engineRpmFor(car->carRpm()));
    // The equality above would also hold for a truck at rest, so this shows that the speed did
    // raise the note.
    EXPECT_GT(engine->engineRpm, sound->idle) << "the note did not rise";
}

// The minimap's picture against the world: roads, tracks and water where the world has them, plain
// ground elsewhere; the player's marker turns with the truck when north is up, the map turns when not.
TEST_F(MissionWays, TheMiniMapShowsTheWorldsRoadsAndWaterAndTurnsWithTheTruck) {
    GameObject* truck = drive(0);
    ASSERT_NE(truck, nullptr);
    auto* map = find("MiniMap")->getComponent<MiniMap>();
    frames(1);
    EXPECT_EQ(map->player.get(), truck) << "it follows the player, in the truck now";
    const br::World* world = br::World::current();
    ASSERT_NE(world, nullptr);

    // A look at one world point, from 25 m south of it with north up, nothing drawn over the ground.
    map->route = nullptr;
    map->goal = nullptr;
    map->northUp = true;
    GameObject* probe = GameObject::create("Probe");
    map->player = probe;
    auto seen = [&](glm::vec2 p) {
        probe->transform().setPosition({p.x, 0.0f, p.y - 25.0f});
        map->draw();
        const glm::vec2 px = map->pixelOf({p.x, 0.0f, p.y});
        return map->colorAt(static_cast<int>(px.x), static_cast<int>(px.y));
    };
    ASSERT_FALSE(world->water().empty());
    for (const WaterVolume* w : world->water()) {
        const glm::vec2 p = w->shape == WaterShape::Lake ? w->center : w->line[w->line.size() / 2];
        ASSERT_TRUE(w->covers(p));
        EXPECT_EQ(seen(p), packColor(mapcolors::kWater)) << w->gameObject()->name();
    }
    const auto& roads = world->desc().roads;
    for (size_t i = 0; i < roads.size(); ++i) {
        const std::vector<glm::vec2>& line = world->roadLines()[i];
        for (size_t at : {line.size() / 4, line.size() / 2})
            EXPECT_EQ(seen(line[at]), packColor(roads[i].track ? mapcolors::kTrack : mapcolors::kRoad))
                << roads[i].name << " at " << at;
    }
    // Open ground, well away from roads and water, keeps its own colour.
    int open = 0;
    const Heightfield& f = world->terrain();
    for (float x = f.origin() + 40.0f; x < f.origin() + f.size() - 40.0f && open < 3; x += 37.0f)
        for (float z = f.origin() + 40.0f; z < f.origin() + f.size() - 40.0f && open < 3; z += 41.0f) {
            const glm::vec2 p{x, z};
            bool clear = f.useAt(x, z) == GroundUse::Free;
            for (const auto& line : world->roadLines())
                for (const glm::vec2& q : line) clear = clear && glm::distance(p, q) > 25.0f;
            for (const WaterVolume* w : world->water())
                for (float dx : {-15.0f, 0.0f, 15.0f})
                    for (float dz : {-15.0f, 0.0f, 15.0f}) clear = clear && !w->covers(p + glm::vec2(dx, dz));
            if (!clear) continue;
            ++open;
            const std::uint32_t c = seen(p);
            EXPECT_NE(c, packColor(mapcolors::kRoad));
            EXPECT_NE(c, packColor(mapcolors::kWater));
            // Within the ground's own mottling of its colour there.
            const std::uint32_t own = map->map->colorAt(p);
            for (int shift : {24, 16, 8})
                EXPECT_NEAR(static_cast<int>((c >> shift) & 0xffu), static_cast<int>((own >> shift) & 0xffu),
                            24)
                    << "the ground's own colour at " << x << ", " << z;
        }
    EXPECT_EQ(open, 3);

    // North up: the marker's tip points where the truck faces.
    map->player = truck;
    const std::uint32_t white = packColor(MiniMap::kPlayer);
    const int r = map->picture()->width / 2;
    truck->transform().setEulerAngles({0.0f, 0.0f, 0.0f});  // north
    map->draw();
    EXPECT_EQ(map->colorAt(r, r - 7), white);
    EXPECT_NE(map->colorAt(r + 7, r), white);
    truck->transform().setEulerAngles({0.0f, 90.0f, 0.0f});  // east
    map->draw();
    EXPECT_EQ(map->colorAt(r + 7, r), white);
    EXPECT_NE(map->colorAt(r, r - 7), white);
    // Turning with the truck: the marker stays pointing up and the world turns under it, a road point
    // 40 m north of the truck showing straight ahead, then to its left once it faces east.
    map->northUp = false;
    const glm::vec3 at = truck->transform().position();
    truck->transform().setEulerAngles({0.0f, 0.0f, 0.0f});
    map->draw();
    glm::vec2 ahead = map->pixelOf(at + glm::vec3(0.0f, 0.0f, 40.0f));
    EXPECT_NEAR(ahead.x, static_cast<float>(r), 0.5f);
    EXPECT_LT(ahead.y, static_cast<float>(r) - 10.0f);
    EXPECT_EQ(map->colorAt(r, r - 7), white);
    truck->transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    map->draw();
    ahead = map->pixelOf(at + glm::vec3(0.0f, 0.0f, 40.0f));
    EXPECT_LT(ahead.x, static_cast<float>(r) - 10.0f) << "north is on the left of a truck facing east";
    EXPECT_NEAR(ahead.y, static_cast<float>(r), 0.5f);
    EXPECT_EQ(map->colorAt(r, r - 7), white);
    EXPECT_EQ(map->colorAt(static_cast<int>(ahead.x), static_cast<int>(ahead.y)),
              map->map->colorAt({at.x, at.z + 40.0f}))
        << "the ground north of the truck drawn where north now is";
    destroy(probe);
}

}  // namespace
}  // namespace br
