#include "scenes/racing_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "audio/sound_objects.h"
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
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/pref_store.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/vehicle_builder.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "race/game_manager_race.h"
#include "race/race_hud.h"
#include "scenes/free_drive_level.h"
#include "scenes/race_content.h"
#include "scenes/racing_scene_hud.h"
#include "scenes/vehicle_content.h"

namespace br {
namespace {

using MaterialPtr = std::shared_ptr<Material>;

/// How each of the scene's four modes looks and drives.
struct ModeLook {
    int32_t mode;
    const char* environment;  // the controller's environment object
    const char* track;        // level objects are "<track>Track<n>"
    const char* title;        // HUD caption
    Color ground, road, sky;
    SurfaceKind surface;
    /// Sideways grip the AI plans its bends with, m/s^2.
    float cornerGrip;
};

constexpr std::array<ModeLook, 4> kLooks{{
    {modes::kMain,
     "JangleLevel",
     "Jungle",
     "Jungle",
     {0.20f, 0.36f, 0.14f, 1},
     {0.36f, 0.26f, 0.16f, 1},
     {0.55f, 0.70f, 0.62f, 1},
     SurfaceKind::Mud,
     5.0f},
    {modes::kRace,
     "RaceLevelObject",
     "Race",
     "Race",
     {0.28f, 0.50f, 0.24f, 1},
     {0.20f, 0.20f, 0.22f, 1},
     {0.50f, 0.68f, 0.88f, 1},
     SurfaceKind::Asphalt,
     7.0f},
    {modes::kDesert,
     "DesertLevel",
     "Desert",
     "Desert",
     {0.80f, 0.66f, 0.42f, 1},
     {0.62f, 0.50f, 0.32f, 1},
     {0.80f, 0.74f, 0.60f, 1},
     SurfaceKind::Sand,
     5.5f},
    {modes::kSnow,
     "SnowLevel",
     "Snow",
     "Snow",
     {0.90f, 0.92f, 0.96f, 1},
     {0.66f, 0.70f, 0.76f, 1},
     {0.72f, 0.78f, 0.86f, 1},
     SurfaceKind::Snow,
     4.5f},
}};

const ModeLook& lookOf(int32_t mode) {
    for (const ModeLook& l : kLooks)
        if (l.mode == mode) return l;
    return kLooks[1];
}

MaterialPtr material(const std::string& name, Color c) { return std::make_shared<Material>(name, c); }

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

float yawOf(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

/// Direction of the route at its point i: from the point before to the point after.
glm::vec3 routeDirection(const RaceLevelEntry& level, int i) {
    const int n = static_cast<int>(level.route.size());
    auto at = [&](int k) {
        if (level.loop) return level.route[static_cast<size_t>(((k % n) + n) % n)];
        return level.route[static_cast<size_t>(std::clamp(k, 0, n - 1))];
    };
    const glm::vec2 d = at(i + 1) - at(i - 1);
    const float len = glm::length(d);
    return len > 1e-4f ? glm::vec3(d.x / len, 0.0f, d.y / len) : glm::vec3(0.0f, 0.0f, 1.0f);
}

/// Distance from a point to the nearest point of the line (flat), metres.
float distanceToLine(const std::vector<glm::vec3>& line, glm::vec3 p) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::vec3 a = line[i], ab = line[i + 1] - line[i];
        const float len2 = glm::dot(ab, ab);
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
    const size_t pieces = loop ? n : n - 1;
    for (size_t i = 0; i < pieces; ++i) {
        const glm::vec3 a = line[i], b = line[(i + 1) % n];
        const float len = glm::length(b - a);
        // A little longer than the piece so the bends show no gaps; above the ground for the depth test.
        shape("RoadPiece" + std::to_string(i + 1), road, Primitive::Plane,
              (a + b) * 0.5f + glm::vec3(0, 0.03f, 0), {halfWidth / 5.0f, 1.0f, (len + 1.5f) / 10.0f},
              asphalt, yawOf(b - a));
    }
}

/// The gates racers pass, drawn as two posts and a banner; they go to the race manager in order.
void buildGates(GameObject* level, RaceManager& race, const RaceLevelEntry& entry) {
    auto post = material("GatePost", {0.85f, 0.85f, 0.88f, 1.0f});
    auto banner = material("GateBanner", {0.95f, 0.45f, 0.10f, 1.0f});
    auto finish = material("FinishBanner", {0.95f, 0.95f, 0.95f, 1.0f});
    int number = 0;
    for (int index : entry.checkpoints) {
        ++number;
        const glm::vec3 at = ground(entry.route[static_cast<size_t>(index)]);
        const glm::vec3 dir = routeDirection(entry, index);
        const bool last = number == static_cast<int>(entry.checkpoints.size());
        race.checkpoints.push_back({at, dir, entry.halfWidth + 1.0f, false});
        GameObject* gate = GameObject::create(last ? "FinishGate" : "Gate" + std::to_string(number), level);
        gate->transform().setPosition(at);
        gate->transform().setEulerAngles({0.0f, yawOf(dir), 0.0f});
        const float w = entry.halfWidth + 1.5f;
        for (float side : {-1.0f, 1.0f}) {
            GameObject* p = shape(side < 0 ? "PostL" : "PostR", gate, Primitive::Box, glm::vec3(0.0f),
                                  {0.5f, 5.0f, 0.5f}, post);
            p->transform().setLocalPosition({side * w, 2.5f, 0.0f});
            p->transform().setLocalEulerAngles(glm::vec3(0.0f));
        }
        GameObject* b = shape("Banner", gate, Primitive::Box, glm::vec3(0.0f), {2.0f * w + 0.5f, 0.9f, 0.3f},
                              last ? finish : banner);
        b->transform().setLocalPosition({0.0f, 5.2f, 0.0f});
        b->transform().setLocalEulerAngles(glm::vec3(0.0f));
    }
}

/// Trees, rocks or tyre stacks of the mode, kept off the road.
void buildDecor(GameObject* environment, const ModeLook& look, const std::vector<glm::vec3>& line,
                float halfWidth, uint32_t seed) {
    std::mt19937 rng(seed);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : line) lo = glm::min(lo, p), hi = glm::max(hi, p);
    std::uniform_real_distribution<float> x(lo.x - 60.0f, hi.x + 60.0f), z(lo.z - 60.0f, hi.z + 60.0f),
        size(0.7f, 1.4f), turn(0.0f, 360.0f);
    auto trunk = material("Trunk", {0.35f, 0.24f, 0.14f, 1.0f});
    auto leaves = material("Leaves", look.mode == modes::kSnow ? Color{0.16f, 0.30f, 0.22f, 1.0f}
                                                               : Color{0.14f, 0.40f, 0.14f, 1.0f});
    auto rock = material("Rock", {0.55f, 0.45f, 0.36f, 1.0f});
    auto tyre = material("TyreStack", {0.10f, 0.10f, 0.10f, 1.0f});
    GameObject* decor = GameObject::create("Decor", environment);
    const int count = look.mode == modes::kRace ? 40 : 110;
    for (int i = 0, placed = 0; i < count * 4 && placed < count; ++i) {
        const glm::vec3 at{x(rng), 0.0f, z(rng)};
        const float s = size(rng);
        if (distanceToLine(line, at) < halfWidth + 7.0f) continue;
        const std::string n = std::to_string(++placed);
        GameObject* g = nullptr;
        if (look.mode == modes::kDesert) {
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
GameObject* buildRacer(const std::string& name, const SimpleVehicleSpec& spec, glm::vec3 at, float yaw,
                       const std::string& racerName, RaceManager& race) {
    GameObject* car = buildSimpleVehicle(spec, at + glm::vec3(0.0f, restingHeight(spec, at.y), 0.0f), yaw);
    car->setName(name);
    auto* stats = car->addComponent<RaceStatistics>();
    stats->racerName = racerName;
    race.addRacer(stats);
    return car;
}

size_t chosenVehicle(const VehiclesContent& content) {
    const int32_t chosen = SaveData::Instance().finalPlayer();
    if (chosen >= 0 && static_cast<size_t>(chosen) < content.vehicles.size())
        return static_cast<size_t>(chosen);
    Log::error("race: chosen vehicle " + std::to_string(chosen) + " is not in the list of " +
               std::to_string(content.vehicles.size()) + " vehicles; racing " +
               content.vehicles.front().name);
    return 0;
}

AiDriver* addDriver(GameObject* car, const std::vector<glm::vec3>& line, bool loop, float skill, float lane,
                    const ModeLook& look) {
    auto* ai = car->addComponent<AiDriver>();
    ai->setRoute(line, loop);
    ai->skill = skill;
    ai->laneOffset = lane;
    ai->cornerGrip = look.cornerGrip;
    return ai;
}

constexpr std::array<const char*, 8> kRacerNames{"Rosa", "Kai",   "Mila", "Bo",
                                                 "Ines", "Tariq", "Wren", "Juno"};
constexpr std::array<Color, 8> kOpponentPaint{{{0.15f, 0.35f, 0.80f, 1},
                                               {0.85f, 0.75f, 0.10f, 1},
                                               {0.55f, 0.15f, 0.65f, 1},
                                               {0.10f, 0.60f, 0.55f, 1},
                                               {0.90f, 0.90f, 0.90f, 1},
                                               {0.20f, 0.20f, 0.20f, 1},
                                               {0.95f, 0.50f, 0.60f, 1},
                                               {0.45f, 0.30f, 0.15f, 1}}};

}  // namespace

std::vector<glm::vec3> raceLine(const RaceLevelEntry& level, float spacing) {
    std::vector<glm::vec3> out;
    const int n = static_cast<int>(level.route.size());
    if (n < 2) {
        for (const glm::vec2& p : level.route) out.push_back(ground(p));
        return out;
    }
    auto at = [&](int k) {
        if (level.loop) return level.route[static_cast<size_t>(((k % n) + n) % n)];
        return level.route[static_cast<size_t>(std::clamp(k, 0, n - 1))];
    };
    const int segments = level.loop ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const glm::vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        const int steps =
            std::max(1, static_cast<int>(std::lround(glm::length(p2 - p1) / std::max(1.0f, spacing))));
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

    // The four environments, each with its ground; the controller keeps only the mode's one active.
    GameObject* environment = nullptr;
    for (const ModeLook& l : kLooks) {
        GameObject* env = GameObject::create(l.environment);
        if (l.mode == look.mode) environment = env;
        GameObject* g = shape("Ground", env, Primitive::Box, {0.0f, -0.5f, 0.0f}, {3000.0f, 1.0f, 3000.0f},
                              material(std::string(l.track) + "Ground", l.ground));
        g->addComponent<BoxCollider>()->surface = l.surface;
        if (l.mode == modes::kMain) manager->JangleLevel = env;
        if (l.mode == modes::kRace) manager->RaceLevelObject = env;
        if (l.mode == modes::kDesert) manager->DesertLevel = env;
        if (l.mode == modes::kSnow) manager->SnowLevel = env;
    }

    // The level lists. Only the level about to be played is filled in; the controller destroys the rest.
    int32_t* current = nullptr;
    const RaceLevelEntry* played = nullptr;
    GameObject* playedObject = nullptr;
    for (const ModeLook& l : kLooks) {
        const RaceModeLevels& levels = *raceLevelsOf(content, l.mode);
        std::vector<RaceLevel_Data>& list = l.mode == modes::kMain     ? manager->LevelsJangle
                                            : l.mode == modes::kRace   ? manager->Levels
                                            : l.mode == modes::kDesert ? manager->LevelsDesert
                                                                       : manager->LevelsSnow;
        int32_t& index = l.mode == modes::kMain     ? save.CurrentLevel
                         : l.mode == modes::kRace   ? save.RacingTrakCurrentLevel
                         : l.mode == modes::kDesert ? save.CurrentLevelDesert
                                                    : save.CurrentLevelSnow;
        for (size_t i = 0; i < levels.levels.size(); ++i) {
            GameObject* g = GameObject::create(std::string(l.track) + "Track" + std::to_string(i + 1));
            g->setActive(false);
            list.push_back({g, levels.levels[i].isRewardBase, levels.levels[i].coinReward});
        }
        if (l.mode != mode) continue;
        current = &index;
        // The controller plays the first level for an index its list does not hold; so does the builder.
        const size_t at =
            index >= 0 && static_cast<size_t>(index) < levels.levels.size() ? static_cast<size_t>(index) : 0;
        played = &levels.levels[at];
        playedObject = list[at].LevelObject.get();
    }

    auto* race = GameObject::create("RaceManager")->addComponent<RaceManager>();
    auto* opponents = GameObject::create("RaceOpponents")->addComponent<RaceOpponents>();
    auto* hud = GameObject::create("RaceHud")->addComponent<RaceHud>();
    hud->race = race;

    GameObject* cam = GameObject::create("Main Camera");
    cam->addComponent<Camera>()->backgroundColor = look.sky;
    cam->getComponent<Camera>()->farClipPlane = 1500.0f;
    GameObject* sun = GameObject::create("Sun");
    sun->transform().setEulerAngles({50.0f, -30.0f, 0.0f});
    sun->addComponent<Light>();

    std::string title = "Race";
    int reward = 0;
    if (played) {
        title = std::string(look.title) + " " + std::to_string(*current + 1) + " - " + played->name;
        reward = played->coinReward;
        const std::vector<glm::vec3> line = raceLine(*played);
        buildRoad(playedObject, line, played->loop, played->halfWidth, look.road);
        buildGates(playedObject, *race, *played);
        buildDecor(environment, look, line, played->halfWidth, static_cast<uint32_t>(1000 * mode + *current));
        race->laps = played->laps;

        // The grid: two columns behind the start, the player on the last row.
        const glm::vec3 start = ground(played->route[0]);
        const glm::vec3 dir = routeDirection(*played, 0);
        const glm::vec3 right{dir.z, 0.0f, -dir.x};
        const float yaw = yawOf(dir);
        const int grid = static_cast<int>(played->opponents.size()) + 1;
        auto slot = [&](int k) {
            const float side = (k % 2 == 0 ? -1.0f : 1.0f) * std::min(3.0f, played->halfWidth * 0.45f);
            return start - dir * (6.0f + 8.0f * static_cast<float>(k / 2)) + right * side;
        };
        SimpleVehicleSpec rival;
        for (size_t k = 0; k < played->opponents.size(); ++k) {
            rival.name = "Opponent" + std::to_string(k + 1);
            rival.bodyColor = kOpponentPaint[k % kOpponentPaint.size()];
            GameObject* car = buildRacer(rival.name, rival, slot(static_cast<int>(k)), yaw,
                                         kRacerNames[k % kRacerNames.size()], *race);
            // The opponent counter of a level counts bodies whose collider carries this tag.
            for (const auto& child : car->children())
                if (child->name() == "COLL") child->setTag("Opponent");
            applyVehicleStats(*car->getComponent<CarController>(), vehicles.vehicles.front());
            addDriver(car, line, played->loop, played->opponents[k], (k % 2 == 0 ? -1.5f : 1.5f), look);
        }

        const size_t chosen = chosenVehicle(vehicles);
        SimpleVehicleSpec model;
        model.name = vehicles.vehicles[chosen].name;
        model.playerInput = true;
        model.bodyMaterial = material(model.name + "Paint", vehiclePaint(chosen));
        GameObject* player = buildRacer(model.name, model, slot(grid - 1), yaw, "You", *race);
        player->setTag("Player1");
        player->getComponent<RaceStatistics>()->isPlayer = true;
        auto* car = player->getComponent<CarController>();
        applyVehicleStats(*car, vehicles.vehicles[chosen]);
        player->addComponent<EngineSound>();
        auto* control = player->addComponent<RacePlayerControl>();
        AiDriver* autopilot = addDriver(player, line, played->loop, 1.0f, 0.0f, look);
        autopilot->setEnabled(false);
        control->autopilot = Runtime::current().prefs().getInt(kRaceAutopilotKey, 0) == 1;
        hud->playerCar = car;

        // The AI jeep waits at the back of the grid until a trigger of the level sends it out.
        SimpleVehicleSpec jeep;
        jeep.name = "JeepAi";
        jeep.bodyColor = {0.30f, 0.40f, 0.20f, 1.0f};
        jeep.allWheelDrive = true;
        GameObject* jeepCar =
            buildSimpleVehicle(jeep, slot(grid + 1) + glm::vec3(0, restingHeight(jeep, 0.0f), 0), yaw);
        addDriver(jeepCar, line, played->loop, 0.8f, 0.0f, look);
        jeepCar->setActive(false);
        opponents->JeepAi = jeepCar;

        auto* follow = cam->addComponent<CarCamera>();
        follow->target = player;
        follow->distance = 10.5f;
        follow->height = 4.2f;
        cam->transform().setPosition(slot(grid - 1) - dir * 10.0f + glm::vec3(0, 4.0f, 0));
        cam->transform().setEulerAngles({12.0f, yaw, 0.0f});

        // Every driver passes the others rather than running into them.
        std::vector<Handle<GameObject>> traffic;
        for (const auto& r : race->racers)
            if (RaceStatistics* s = r.get()) traffic.emplace_back(s->gameObject());
        traffic.emplace_back(jeepCar);
        for (GameObject* g : {player, jeepCar})
            if (auto* ai = g->getComponent<AiDriver>()) ai->traffic = traffic;
        for (size_t k = 0; k < played->opponents.size(); ++k)
            if (GameObject* g = findAnyByName("Opponent" + std::to_string(k + 1)))
                g->getComponent<AiDriver>()->traffic = traffic;
    } else {
        Log::error("race scene: mode " + std::to_string(mode) + " has no race levels");
    }

    hud->bindRace();
    const float volume =
        Runtime::current().prefs().getFloat(keys::masterVolume.name, keys::masterVolume.fallback);
    buildRaceHud(*hud, *manager,
                 {title, reward, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f});
}

}  // namespace br
