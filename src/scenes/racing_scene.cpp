#include "scenes/racing_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "audio/sound_objects.h"
#include "missions/mission_triggers.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/racing/ai_driver.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_player_control.h"
#include "platform/racing/race_statistics.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/pref_store.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_reset.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/wheel_controller.h"
#include "platform/world/world.h"
#include "platform/world/world_map.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "race/game_manager_race.h"
#include "race/race_guide.h"
#include "race/race_hud.h"
#include "scenes/driving_vehicle.h"
#include "scenes/free_drive_level.h"
#include "scenes/mini_map_hud.h"
#include "scenes/race_content.h"
#include "scenes/race_route.h"
#include "scenes/racing_scene_hud.h"
#include "scenes/vehicle_addons.h"
#include "scenes/vehicle_content.h"
#include "scenes/vehicle_models.h"
#include "scenes/world_content.h"
#include "vehicle/car_sound_system.h"

namespace br {
namespace {

using MaterialPtr = std::shared_ptr<Material>;

/// How each of the scene's four modes looks and drives.
struct ModeLook {
    // Compared with the saved ModeID and passed to raceLevelsOf to find the mode's levels.
    int32_t mode;
    const char* environment;  // the controller's environment object
    const char* track;        // level objects are "<track>Track<n>"
    const char* title;        // HUD caption
    Color ground, road, sky;
    SurfaceKind surface;
    /// Every racer's tyres grip this many times as well as road tyres (winter tyres on snow).
    float tyreGrip;
    /// The level ends 6 s after the second opponent through the finish (the opponent counter).
    bool opponentCounter;
};

// lookOf falls back on entry 1, so the race look has to stay second. Each mode needs exactly one
// entry, because the builder makes one environment and fills one level list for each. raceLevelsOf
// must know every mode listed here, since its result is dereferenced without a null check.
constexpr std::array<ModeLook, 4> kLooks{{
    {modes::kMain,
     "JangleLevel",
     "Jungle",
     "Jungle",
     {0.20f, 0.36f, 0.14f, 1},
     {0.36f, 0.26f, 0.16f, 1},
     {0.55f, 0.70f, 0.62f, 1},
     SurfaceKind::Mud,
     1.0f,
     true},
    {modes::kRace,
     "RaceLevelObject",
     "Race",
     "Race",
     {0.28f, 0.50f, 0.24f, 1},
     {0.20f, 0.20f, 0.22f, 1},
     {0.50f, 0.68f, 0.88f, 1},
     SurfaceKind::Asphalt,
     1.0f,
     false},
    {modes::kDesert,
     "DesertLevel",
     "Desert",
     "Desert",
     {0.80f, 0.66f, 0.42f, 1},
     {0.62f, 0.50f, 0.32f, 1},
     {0.80f, 0.74f, 0.60f, 1},
     SurfaceKind::Sand,
     1.0f,
     true},
    {modes::kSnow,
     "SnowLevel",
     "Snow",
     "Snow",
     {0.90f, 0.92f, 0.96f, 1},
     {0.66f, 0.70f, 0.76f, 1},
     {0.72f, 0.78f, 0.86f, 1},
     SurfaceKind::Snow,
     1.7f,
     true},
}};

// An unknown mode gets the race look, so the scene still has a sky and an environment.
// buildRacingScene compares levels with the saved mode itself, finds none and logs an error.
const ModeLook& lookOf(int32_t mode) {
    for (const ModeLook& l : kLooks)
        if (l.mode == mode) return l;
    return kLooks[1];
}

MaterialPtr material(const std::string& name, Color c) { return std::make_shared<Material>(name, c); }

// Position and yaw go through the transform's general setters and scale through the local one.
// Parts that must follow a turned parent, such as gate posts, get their local position and angles
// from the caller afterwards. Shapes given the same material pointer share one material.
GameObject* shape(const std::string& name, GameObject* parent, Primitive primitive, glm::vec3 position,
                  glm::vec3 scale, const MaterialPtr& m, float yaw = 0.0f) {
    GameObject* g = GameObject::create(name, parent);
    g->transform().setPosition(position);
    g->transform().setEulerAngles({0.0f, yaw, 0.0f});
    g->transform().setLocalScale(scale);
    auto* mesh = g->addComponent<MeshRenderer>();
    mesh->primitive = primitive;
    mesh->sharedMaterial = m;
    return g;
}

glm::vec3 ground(glm::vec2 p) { return {p.x, 0.0f, p.y}; }

// Degrees with 0 along +z and 90 along +x: the direction (1, 0, 0) gives atan2(1, 0), which is 90.
// The height of the direction plays no part.
float yawOf(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

/// Distance from a point to the nearest point of the line (flat), metres.
float distanceToLine(const std::vector<glm::vec3>& line, glm::vec3 p) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::vec3 a = line[i], ab = line[i + 1] - line[i];
        const float len2 = glm::dot(ab, ab);
        // t is the place along the piece closest to p, held between its ends. For a piece from (0,
        // 0, 0) to (0, 0, 10) and p at (4, 0, 15), t is 1.5 and becomes 1, so the distance is
        // taken to the end point, about 6.4 m. Two equal points count as a single one.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

void buildRoad(GameObject* level, const std::vector<glm::vec3>& line, bool loop, float halfWidth,
               Color color) {
    auto asphalt = material("Road", color);
    GameObject* road = GameObject::create("Road", level);
    const size_t n = line.size();
    // A circuit gets one more piece, from the last point back to the first. An open line must hold
    // at least one point, because n is unsigned; the builder hands over two or more.
    const size_t pieces = loop ? n : n - 1;
    for (size_t i = 0; i < pieces; ++i) {
        const glm::vec3 a = line[i], b = line[(i + 1) % n];
        // The scales below suit a plane 10 m across at scale 1: a half width of 7 m gives 1.4, a
        // road 14 m wide, and a piece of 5 m gives 0.65, which is 6.5 m long.
        const float len = glm::length(b - a);
        // A little longer than the piece so the bends show no gaps; above the ground for the depth test.
        shape("RoadPiece" + std::to_string(i + 1), road, Primitive::Plane,
              (a + b) * 0.5f + glm::vec3(0, 0.03f, 0), {halfWidth / 5.0f, 1.0f, (len + 1.5f) / 10.0f},
              asphalt, yawOf(b - a));
    }
}

/// The gates racers pass, drawn as two posts and a banner; they go to the race manager in order. Returns
/// the gate objects in that order.
std::vector<Handle<GameObject>> buildGates(GameObject* level, RaceManager& race, const RaceRoute& route,
                                           float halfWidth) {
    std::vector<Handle<GameObject>> out;
    auto post = material("GatePost", {0.85f, 0.85f, 0.88f, 1.0f});
    auto banner = material("GateBanner", {0.95f, 0.45f, 0.10f, 1.0f});
    auto finish = material("FinishBanner", {0.95f, 0.95f, 0.95f, 1.0f});
    int number = 0;
    for (const RaceCheckpoint& gate : route.gates) {
        ++number;
        const bool last = number == static_cast<int>(route.gates.size());
        race.checkpoints.push_back(gate);
        GameObject* g = GameObject::create(last ? "FinishGate" : "Gate" + std::to_string(number), level);
        g->transform().setPosition(gate.position);
        g->transform().setEulerAngles({0.0f, yawOf(gate.direction), 0.0f});
        const float w = halfWidth + 1.5f;
        for (float side : {-1.0f, 1.0f}) {
            GameObject* p = shape(side < 0 ? "PostL" : "PostR", g, Primitive::Box, glm::vec3(0.0f),
                                  {0.5f, 5.0f, 0.5f}, post);
            p->transform().setLocalPosition({side * w, 2.5f, 0.0f});
            p->transform().setLocalEulerAngles(glm::vec3(0.0f));
        }
        GameObject* b = shape("Banner", g, Primitive::Box, glm::vec3(0.0f), {2.0f * w + 0.5f, 0.9f, 0.3f},
                              last ? finish : banner);
        b->transform().setLocalPosition({0.0f, 5.2f, 0.0f});
        b->transform().setLocalEulerAngles(glm::vec3(0.0f));
        out.emplace_back(g);
    }
    return out;
}

/// The route line, the arrow over the player's car and the next gate lit up; the reset button and R put
/// the car back at its last checkpoint.
RaceGuide* buildGuide(RaceManager& race, std::vector<Handle<GameObject>> gates, GameObject* player) {
    auto* guide = GameObject::create("RaceGuide")->addComponent<RaceGuide>();
    guide->race = &race;
    guide->gates = std::move(gates);
    // Bright green against the orange of the gates after it, and lit as if by its own lamp.
    guide->nextLook = material("NextGate", {0.25f, 1.0f, 0.35f, 1.0f});
    guide->line = fitRouteLine(GameObject::create("RaceLine"));
    GameObject* holder = GameObject::create("RaceNavigation", player);
    guide->pointer = fitPointer(holder);
    if (auto* reset = player->getComponent<CarReset>())
        reset->resetPlace = [g = Handle<RaceGuide>(guide)](glm::vec3& at, glm::vec3& forward) {
            const RaceGuide* live = g.get();
            return live && live->resetPlace(at, forward);
        };
    return guide;
}

/// The level's road and markers as they stand in `world`.
RaceRoute routeInWorld(const RaceLevelEntry& level, const World& world) {
    const auto& roads = world.desc().roads;
    // roadLines is read by the same index as the description's roads, so the loop stops at the
    // shorter of the two.
    for (size_t i = 0; i < roads.size() && i < world.roadLines().size(); ++i) {
        if (roads[i].name != level.road) continue;
        auto markerAt = [&](const std::string& name, glm::vec2& at) {
            // `at` is written only when the marker exists; worldRoute reads it only after a true
            // result.
            const Marker* m = world.marker(name);
            if (m) at = {m->position.x, m->position.z};
            return m != nullptr;
        };
        // These lambdas refer to `world` and locals, which is enough because worldRoute calls them
        // before it returns and does not put them in the route.
        return worldRoute(level, world.roadLines()[i], roads[i].closed, markerAt,
                          [&](float x, float z) { return world.heightAt(x, z); });
    }
    RaceRoute none;
    none.problems.push_back("level \"" + level.name + "\": world \"" + world.desc().name +
                            "\" has no road \"" + level.road + "\"");
    return none;
}

/// Whether a point is down in one of the world's lakes or rivers (not above it on a bridge).
std::function<bool(const glm::vec3&)> waterTest(const World& world) {
    // The drivers keep this function, so it owns a copy of the water list and reaches the world
    // through a Handle. Once the world is gone, the answer is false. The cast is there because the
    // Handle is to a non-const World; the function only reads from it.
    return [water = world.desc().water, w = Handle<World>(const_cast<World*>(&world))](const glm::vec3& p) {
        const World* live = w.get();
        // A point more than 1.2 m above the ground counts as being over the water, not in it.
        if (!live || p.y > live->heightAt(p.x, p.z) + 1.2f) return false;
        const glm::vec2 q{p.x, p.z};
        for (const WaterDesc& s : water) {
            // A lake is a circle about its centre. The loop below measures the distance to each
            // piece of a course of points, and a course 10 m wide holds points less than 5 m from
            // its middle line.
            if (s.shape == WaterShape::Lake && glm::length(q - s.center) < s.radius) return true;
            for (size_t i = 0; i + 1 < s.points.size(); ++i) {
                const glm::vec2 a = s.points[i], ab = s.points[i + 1] - a;
                const float len2 = glm::dot(ab, ab);
                const float t = len2 > 0.0f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
                if (glm::length(q - (a + ab * t)) < 0.5f * s.width) return true;
            }
        }
        return false;
    };
}

/// Trees, rocks or tyre stacks of the mode, kept off the road.
void buildDecor(GameObject* environment, const ModeLook& look, const std::vector<glm::vec3>& line,
                float halfWidth, uint32_t seed) {
    // A fixed seed gives a level the same decor each time it is built. Adding or reordering draws
    // from rng moves everything placed after them.
    std::mt19937 rng(seed);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : line) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // Objects may stand up to 60 m outside the line's bounding box.
    std::uniform_real_distribution<float> x(lo.x - 60.0f, hi.x + 60.0f), z(lo.z - 60.0f, hi.z + 60.0f),
        size(0.7f, 1.4f), turn(0.0f, 360.0f);
    auto trunk = material("Trunk", {0.35f, 0.24f, 0.14f, 1.0f});
    auto leaves = material("Leaves", look.mode == modes::kSnow ? Color{0.16f, 0.30f, 0.22f, 1.0f}
                                                               : Color{0.14f, 0.40f, 0.14f, 1.0f});
    auto rock = material("Rock", {0.55f, 0.45f, 0.36f, 1.0f});
    auto tyre = material("TyreStack", {0.10f, 0.10f, 0.10f, 1.0f});
    GameObject* decor = GameObject::create("Decor", environment);
    const int count = look.mode == modes::kRace ? 40 : 110;
    // Four tries for each object wanted bound the loop when much of the area is too near the road:
    // the race mode stops after 160 tries, the others after 440, even with fewer objects placed.
    for (int i = 0, placed = 0; i < count * 4 && placed < count; ++i) {
        const glm::vec3 at{x(rng), 0.0f, z(rng)};
        const float s = size(rng);
        // The clearance is measured from the middle of the road: 14 m for a half width of 7 m.
        // Numbers are given out after this test, so object names have no gaps.
        if (distanceToLine(line, at) < halfWidth + 7.0f) continue;
        const std::string n = std::to_string(++placed);
        GameObject* g = nullptr;
        if (look.mode == modes::kDesert) {
            // Raised by half its height, 0.8 of 1.6 times the size, so the rock rests on the
            // ground at 0.
            g = shape("Rock" + n, decor, Primitive::Box, at + glm::vec3(0, 0.8f * s, 0),
                      glm::vec3(2.5f * s, 1.6f * s, 2.0f * s), rock, turn(rng));
        } else if (look.mode == modes::kRace) {
            g = shape("Tyres" + n, decor, Primitive::Cylinder, at + glm::vec3(0, 0.6f, 0), {1.2f, 1.2f, 1.2f},
                      tyre);
        } else {
            g = shape("Tree" + n, decor, Primitive::Cylinder, at + glm::vec3(0, 2.0f * s, 0),
                      {0.5f * s, 4.0f * s, 0.5f * s}, trunk);
            shape("Crown" + n, g, Primitive::Sphere, at + glm::vec3(0, 4.8f * s, 0), glm::vec3(3.4f * s),
                  leaves);
        }
        g->addComponent<BoxCollider>();
    }
}

/// A vehicle with its race statistics, standing at `at` facing `yaw`.
GameObject* buildRacer(const std::string& name, size_t vehicle, const VehicleParts& parts, glm::vec3 at,
                       float yaw, const std::string& racerName, RaceManager& race) {
    GameObject* car = assembleVehicle(vehicle, at, yaw, parts).root;
    car->setName(name);
    auto* stats = car->addComponent<RaceStatistics>();
    stats->racerName = racerName;
    race.addRacer(stats);
    return car;
}

/// The mode's tyres on every wheel of a racer (after its vehicle's own figures are applied).
void fitTyres(CarController& car, const ModeLook& look) {
    // The scene is still being built, so nothing in it is active yet.
    for (WheelController* w : car.gameObject()->getComponentsInChildren<WheelController>(true))
        if (w->car() == &car) w->grip *= look.tyreGrip;
}

// An index that does not fit the list, perhaps from an older save, is logged and replaced by the
// first vehicle. The list must not be empty, since the message and the callers use its first
// entry.
size_t chosenVehicle(const VehiclesContent& content) {
    const int32_t chosen = SaveData::Instance().finalPlayer();
    if (chosen >= 0 && static_cast<size_t>(chosen) < content.vehicles.size())
        return static_cast<size_t>(chosen);
    Log::error("race: chosen vehicle " + std::to_string(chosen) + " is not in the list of " +
               std::to_string(content.vehicles.size()) + " vehicles; racing " +
               content.vehicles.front().name);
    return 0;
}

// The line is the same one the road and grid use. The driver is returned so that the caller can
// add what differs between cars, such as the water test or a disabled start.
AiDriver* addDriver(GameObject* car, const std::vector<glm::vec3>& line, bool loop, float skill, float lane,
                    float halfWidth) {
    auto* ai = car->addComponent<AiDriver>();
    ai->roadHalfWidth = halfWidth;
    ai->setRoute(line, loop);
    ai->skill = skill;
    ai->laneOffset = lane;
    return ai;
}

/// Beside the opponent counter, after it: what it counted loses the tag, so that it counts each once.
class CountOnce : public Component {
  public:
    void onTriggerEnter(Collider& other) override {
        if (other.gameObject()->compareTag(tags::kOpponent)) other.gameObject()->setTag("Untagged");
    }
};

/// Opponents through the finish pull over at the edge of the road a little further on and stop there, each
/// past the one before, and from then on carry the tag the opponent counter counts.
void afterTheFinish(RaceManager& race) {
    // The handler goes through a Handle, so a finish reported after the manager is gone does
    // nothing. The player is skipped and keeps its tags.
    race.racerFinished.add(&race, [r = Handle<RaceManager>(&race)](int number) {
        RaceManager* live = r.get();
        RaceStatistics* s = live ? live->racer(number) : nullptr;
        if (!s || s->isPlayer) return;
        // The tag goes on the child named COLL, not on the car, because the counter's trigger
        // looks at the tag of the object that carries the collider.
        for (const auto& child : s->gameObject()->children())
            if (child->name() == "COLL") child->setTag(tags::kOpponent);
        // The figure grows with the number of finishers, 42 at one and 54 at two, so cars do not
        // stop on top of each other. Even its base of 30 lies past the counter's far edge at 22 m,
        // so they drive through the volume first.
        if (auto* ai = s->getComponent<AiDriver>()) ai->pullOver(30.0f + 12.0f * live->finishedCount());
    });
}

/// The opponent counter: a volume across the road just past the finish line, which only opponents that
/// have finished pass (they carry its tag from the finish on and stop further on). The second of them
/// sends the jeep out and, 6 s later, ends the race for a player still on the road (ranked where it is).
void buildOpponentCounter(GameObject* level, RaceManager& race, const RaceRoute& route, float halfWidth,
                          GameObject* jeep) {
    if (route.gates.empty()) return;
    const RaceCheckpoint& finish = route.gates.back();
    // Flattened so that the volume stands upright on a slope. The route builders give gates a flat
    // direction of length 1, so there is always something to normalise.
    const glm::vec3 dir = glm::normalize(glm::vec3(finish.direction.x, 0.0f, finish.direction.z));
    GameObject* g = GameObject::create("ManagePlayerMDS", level);
    // From 6 m to 22 m past the line: a racer is through the finish before any part of it is inside.
    // Tall, for a road that climbs or drops past the line.
    g->transform().setPosition(finish.position + dir * 14.0f);
    g->transform().setEulerAngles({0.0f, yawOf(dir), 0.0f});
    auto* volume = g->addComponent<BoxCollider>();
    // For a half width of 7 m the volume is 20 m wide, 3 m more than the road on either side, to
    // catch cars that drive on the verge.
    volume->setSize({2.0f * halfWidth + 6.0f, 24.0f, 16.0f});
    volume->setTrigger(true);
    auto* counter = g->addComponent<ManagePlayerMDS>();
    g->addComponent<CountOnce>();
    // The jeep is built before this call because the counter needs it here, although it is still
    // inactive.
    counter->JeepAi = jeep;
    counter->raceLevelComplete = [r = Handle<RaceManager>(&race)] {
        if (RaceManager* live = r.get()) live->endRace();
    };
}

constexpr std::array<const char*, 8> kRacerNames{"Rosa", "Kai",   "Mila", "Bo",
                                                 "Ines", "Tariq", "Wren", "Juno"};
// The model each rival drives (and the engine heard from it), so that a grid reads as different trucks. Not
// the Tundra: its tall box on the Pickup's figures wanders on sand and holds up the field.
constexpr std::array<VehicleModel, 5> kRivalModels{VehicleModel::Jeep, VehicleModel::Suv, VehicleModel::Truck,
                                                   VehicleModel::Monster, VehicleModel::Pickup};

/// The first vehicle of the list built as `model` (the first vehicle when none is).
size_t vehicleOfModel(const VehiclesContent& content, VehicleModel model) {
    for (size_t i = 0; i < content.vehicles.size(); ++i)
        if (content.vehicles[i].model == model) return i;
    return 0;
}
constexpr std::array<Color, 8> kOpponentPaint{{{0.15f, 0.35f, 0.80f, 1},
                                               {0.85f, 0.75f, 0.10f, 1},
                                               {0.55f, 0.15f, 0.65f, 1},
                                               {0.10f, 0.60f, 0.55f, 1},
                                               {0.90f, 0.90f, 0.90f, 1},
                                               {0.20f, 0.20f, 0.20f, 1},
                                               {0.95f, 0.50f, 0.60f, 1},
                                               {0.45f, 0.30f, 0.15f, 1}}};

}  // namespace

VehicleModel rivalModel(size_t k) { return kRivalModels[k % kRivalModels.size()]; }

std::vector<glm::vec3> raceLine(const RaceLevelEntry& level, float spacing) {
    std::vector<glm::vec3> out;
    const int n = static_cast<int>(level.route.size());
    // With fewer than two points there is no segment to curve, so what there is comes back
    // unchanged, possibly nothing.
    if (n < 2) {
        for (const glm::vec2& p : level.route) out.push_back(ground(p));
        return out;
    }
    // Gives the curve its outer neighbours. On a circuit of 6 points, -1 is point 5 and 7 is point
    // 1; on an open route both ends are held, so the first and last points serve as their own
    // neighbours.
    auto at = [&](int k) {
        if (level.loop) return level.route[static_cast<size_t>(((k % n) + n) % n)];
        return level.route[static_cast<size_t>(std::clamp(k, 0, n - 1))];
    };
    const int segments = level.loop ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const glm::vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // A segment of 60 m at a spacing of 5 gets 12 steps. The spacing is held at 1 m or more,
        // and a very short segment still gives its first point.
        const int steps =
            std::max(1, static_cast<int>(std::lround(glm::length(p2 - p1) / std::max(1.0f, spacing))));
        // At s = 0 the formula gives p1 itself, so the line passes through every route point and
        // ownRoute finds its gates on it. The end of a segment is left to the next one.
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const float t2 = t * t, t3 = t2 * t;
            // Catmull-Rom through p1 and p2.
            const glm::vec2 q =
                0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                        (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
            out.push_back(ground(q));
        }
    }
    // No segment adds the end of an open route, so it is added here. A circuit would only repeat
    // its first point.
    if (!level.loop) out.push_back(ground(level.route.back()));
    return out;
}

void buildRacingScene(Scene& /*scene*/) {
    createSoundObject(true);
    createRaceSoundManager({.musicStart = SoundManagers::MusicStart::BeforeCountdown,
                            .playMode = SoundManagers::PlayMode::Random});

    SaveData& save = SaveData::Instance();
    const int32_t mode = save.ModeID();
    // Vehicles first: reading them may load every content file again, the race levels with them.
    const VehiclesContent& vehicles = vehicleContent();
    const RaceLevelsContent& content = raceContent();
    const ModeLook& look = lookOf(mode);

    auto* manager = GameObject::create("gameManagerRace")->addComponent<gameManagerRace>();
    manager->playableLevels = content.playableLevels;

    // The four environments; the controller keeps only the mode's one active, and only it is filled in.
    GameObject* environment = nullptr;
    for (const ModeLook& l : kLooks) {
        GameObject* env = GameObject::create(l.environment);
        if (l.mode == look.mode) environment = env;
        if (l.mode == modes::kMain) manager->JangleLevel = env;
        if (l.mode == modes::kRace) manager->RaceLevelObject = env;
        if (l.mode == modes::kDesert) manager->DesertLevel = env;
        if (l.mode == modes::kSnow) manager->SnowLevel = env;
    }

    // The level lists. Only the level about to be played is filled in; the controller destroys the rest.
    int32_t current = 0;
    std::optional<RaceLevelEntry> played;
    GameObject* playedObject = nullptr;
    for (const ModeLook& l : kLooks) {
        const RaceModeLevels& levels = *raceLevelsOf(content, l.mode);
        std::vector<RaceLevel_Data>& list = l.mode == modes::kMain     ? manager->LevelsJangle
                                            : l.mode == modes::kRace   ? manager->Levels
                                            : l.mode == modes::kDesert ? manager->LevelsDesert
                                                                       : manager->LevelsSnow;
        const int32_t index = l.mode == modes::kMain     ? save.CurrentLevel
                              : l.mode == modes::kRace   ? save.RacingTrakCurrentLevel
                              : l.mode == modes::kDesert ? save.CurrentLevelDesert
                                                         : save.CurrentLevelSnow;
        for (size_t i = 0; i < levels.levels.size(); ++i) {
            GameObject* g = GameObject::create(std::string(l.track) + "Track" + std::to_string(i + 1));
            g->setActive(false);
            list.push_back({g, levels.levels[i].isRewardBase, levels.levels[i].coinReward});
        }
        if (l.mode != mode || levels.levels.empty()) continue;
        // The controller plays the first level for an index its list does not hold; so does the builder.
        const size_t at =
            index >= 0 && static_cast<size_t>(index) < levels.levels.size() ? static_cast<size_t>(index) : 0;
        current = static_cast<int32_t>(at);
        played = levels.levels[at];
        playedObject = list[at].LevelObject.get();
    }

    auto* race = GameObject::create("RaceManager")->addComponent<RaceManager>();
    auto* opponents = GameObject::create("RaceOpponents")->addComponent<RaceOpponents>();
    auto* hud = GameObject::create("RaceHud")->addComponent<RaceHud>();
    hud->race = race;

    GameObject* cam = GameObject::create("Main Camera");
    cam->addComponent<Camera>()->backgroundColor = look.sky;
    cam->getComponent<Camera>()->farClipPlane = 1200.0f;

    std::string title = "Race";
    int reward = 0;
    RaceGuide* guide = nullptr;
    std::shared_ptr<const WorldMap> mapPicture;
    if (played) {
        title = std::string(look.title) + " " + std::to_string(current + 1) + " - " + played->name;
        reward = played->coinReward;

        // The level's world, or its own route on a plain field.
        World* world = nullptr;
        if (!played->world.empty())
            if (GameObject* root = buildWorld(worldNamed(played->world))) {
                root->setParent(environment);
                world = root->getComponent<World>();
            }
        RaceRoute route;
        if (world) route = routeInWorld(*played, *world);
        if (route.line.size() < 2 || route.gates.empty()) {
            if (!played->world.empty())
                Log::error("race level \"" + played->name + "\" does not stand in world \"" + played->world +
                           "\"; racing a short straight instead");
            world = nullptr;
            RaceLevelEntry fallback = *played;
            if (fallback.route.size() < 2) {
                fallback.route = {{0, 0}, {0, 80}, {0, 160}, {0, 240}};
                fallback.checkpoints = {1, 2, 3};
                fallback.loop = false;
                fallback.laps = 1;
            }
            *played = fallback;
            route = ownRoute(*played);
        }
        for (const std::string& problem : route.problems) Log::error("race: " + problem);
        if (!world) {
            GameObject* g =
                shape("Ground", environment, Primitive::Box, {0.0f, -0.5f, 0.0f}, {3000.0f, 1.0f, 3000.0f},
                      material(std::string(look.track) + "Ground", look.ground));
            g->addComponent<BoxCollider>()->surface = look.surface;
            buildRoad(playedObject, route.line, route.loop, played->halfWidth, look.road);
            buildDecor(environment, look, route.line, played->halfWidth,
                       static_cast<uint32_t>(1000 * mode + current));
            GameObject* sun = GameObject::create("Sun");
            sun->transform().setEulerAngles({50.0f, -30.0f, 0.0f});
            sun->addComponent<Light>();
        }
        mapPicture = miniMapOf(world);
        std::vector<Handle<GameObject>> gates = buildGates(playedObject, *race, route, played->halfWidth);
        race->laps = route.loop ? played->laps : 1;
        race->course = CourseLine(route.line, route.loop);
        std::function<bool(const glm::vec3&)> inWater;
        if (world) inWater = waterTest(*world);

        // The grid: two abreast behind the start, the player on the last row.
        const int grid = static_cast<int>(played->opponents.size()) + 1;
        auto slot = [&](int k, float& yaw) {
            glm::vec3 facing;
            glm::vec3 at = route.slot(k, played->halfWidth, &facing);
            if (world) at.y = world->heightAt(at.x, at.z);
            yaw = yawOf(facing);
            return at;
        };
        float yaw = 0.0f;
        // Opponents drive models of their own, each in its own colour, all with the first vehicle's
        // figures: the level's skills alone set them apart.
        VehicleParts rival;
        rival.customization = false;
        rival.statsOf = 0;
        for (size_t k = 0; k < played->opponents.size(); ++k) {
            const std::string name = "Opponent" + std::to_string(k + 1);
            rival.paint = material(name + "Paint", kOpponentPaint[k % kOpponentPaint.size()]);
            const glm::vec3 at = slot(static_cast<int>(k), yaw);
            const VehicleModel model = rivalModel(k);
            GameObject* car = buildRacer(name, vehicleOfModel(vehicles, model), rival, at, yaw,
                                         kRacerNames[k % kRacerNames.size()], *race);
            fitTyres(*car->getComponent<CarController>(), look);
            addDriver(car, route.line, route.loop, played->opponents[k], (k % 2 == 0 ? -1.0f : 1.0f),
                      played->halfWidth)
                ->inWater = inWater;
            // Each rival with its own engine, heard where it is.
            fitEngineSound(car, model, false);
        }

        const size_t chosen = chosenVehicle(vehicles);
        VehicleParts own;
        own.playerInput = true;
        const glm::vec3 playerAt = slot(grid - 1, yaw);
        // The player's model with its paint, tyres, spoiler, decal and tuning from the garage.
        GameObject* player =
            buildRacer(vehicles.vehicles[chosen].name, chosen, own, playerAt, yaw, "You", *race);
        player->setTag("Player1");
        player->getComponent<RaceStatistics>()->isPlayer = true;
        auto* car = player->getComponent<CarController>();
        fitTyres(*car, look);
        if (CarSoundSystem* sound = fitEngineSound(player, vehicles.vehicles[chosen].model))
            race->raceEnded.add(sound, &CarSoundSystem::FinishDedect__OnFinishLine);
        auto* control = player->addComponent<RacePlayerControl>();
        AiDriver* autopilot = addDriver(player, route.line, route.loop, 1.0f, 0.0f, played->halfWidth);
        autopilot->inWater = inWater;
        autopilot->setEnabled(false);
        control->autopilot = Runtime::current().prefs().getInt(kRaceAutopilotKey, 0) == 1;
        hud->playerCar = car;
        guide = buildGuide(*race, std::move(gates), player);

        // The AI jeep waits at the back of the grid until a trigger of the level sends it out.
        const size_t jeepModel = vehicleOfModel(vehicles, VehicleModel::Jeep);
        VehicleParts jeep;
        jeep.customization = false;
        jeep.paint = material("JeepAiPaint", {0.30f, 0.40f, 0.20f, 1.0f});
        GameObject* jeepCar = assembleVehicle(jeepModel, slot(grid + 1, yaw), yaw, jeep).root;
        jeepCar->setName("JeepAi");
        addDriver(jeepCar, route.line, route.loop, 0.8f, 0.0f, played->halfWidth)->inWater = inWater;
        jeepCar->setActive(false);
        opponents->JeepAi = jeepCar;
        afterTheFinish(*race);
        if (look.opponentCounter)
            buildOpponentCounter(playedObject, *race, route, played->halfWidth, jeepCar);

        auto* follow = cam->addComponent<CarCamera>();
        follow->target = player;
        follow->distance = 10.5f;
        follow->height = 4.2f;
        const float playerYaw = player->transform().eulerAngles().y;
        const glm::vec3 back{std::sin(glm::radians(playerYaw)), 0.0f, std::cos(glm::radians(playerYaw))};
        cam->transform().setPosition(playerAt - back * 10.0f + glm::vec3(0, 4.0f, 0));
        cam->transform().setEulerAngles({12.0f, playerYaw, 0.0f});

        // Every driver passes the others rather than running into them.
        std::vector<Handle<GameObject>> traffic;
        for (const auto& r : race->racers)
            if (RaceStatistics* s = r.get()) traffic.emplace_back(s->gameObject());
        traffic.emplace_back(jeepCar);
        for (const auto& h : traffic)
            if (GameObject* g = h.get())
                if (auto* ai = g->getComponent<AiDriver>()) ai->traffic = traffic;
    } else {
        Log::error("race scene: mode " + std::to_string(mode) + " has no race levels");
    }

    hud->bindRace();
    const float volume =
        Runtime::current().prefs().getFloat(keys::masterVolume.name, keys::masterVolume.fallback);
    GameObject* hudRoot = buildRaceHud(
        *hud, *manager,
        {title, reward, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f, guide, mapPicture});
    if (played) {
        Transform* slot = hudRoot->transform().find("ViewSlot");
        buildCameraViews(cam, slot ? slot->gameObject() : hudRoot, kRaceViewButton);
    }
}

}  // namespace br
