/*
 * Builds the mission gameplay scene from the saved mode and level. buildGameplayScene passes one
 * Build record through the builders, and each reads what earlier ones left in it, so their order
 * matters. buildWorld settles the terrain, environment, spawn and route; buildVehicles puts the
 * trucks on that spawn and records their fits; buildCharacter places the walking player and its
 * camera. The controller and manager objects are made before the builders, which hand them the
 * finished objects. A world that cannot be built leaves the terrain null, and the ground height
 * then counts as 0.
 */
#include "scenes/gameplay_scene.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "audio/game_clips.h"
#include "audio/sound_objects.h"
#include "missions/game_controller.h"
#include "missions/mission_glue.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_synth.h"
#include "platform/character/foot_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/world/environment.h"
#include "platform/world/world.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/driving_vehicle.h"
#include "scenes/gameplay_scene_parts.h"
#include "scenes/mission_navigation.h"
#include "scenes/vehicle_addons.h"
#include "scenes/vehicle_content.h"
#include "scenes/vehicle_models.h"
#include "scenes/world_content.h"

namespace br {
namespace gameplay {
namespace {

using MaterialPtr = std::shared_ptr<Material>;

MaterialPtr material(const std::string& name, glm::vec3 c, float a = 1.0f) {
    return std::make_shared<Material>(name, Color{c.r, c.g, c.b, a});
}

// Yaw in degrees for looking from one ground point to another; the y of a vec2 is world z. Passing
// x first to atan2 makes 0 point along +z and 90 along +x: from (0, 0) to (5, 0) gives 90. Points
// that practically coincide give 0 instead of a direction made of rounding errors.
float headingOf(glm::vec2 from, glm::vec2 to) {
    const glm::vec2 d = to - from;
    return glm::length(d) > 1e-3f ? glm::degrees(std::atan2(d.x, d.y)) : 0.0f;
}

// Drops the alpha of an environment colour, since the ground and the camera backgrounds must cover
// fully.
Color opaque(Color c) { return Color{c.r, c.g, c.b, 1.0f}; }

}  // namespace

// Makes a trigger box that notices what enters without blocking it. base is the middle of its
// floor, but the object itself sits at the box's centre, so children are placed from there: with a
// height of 3, the ground is at local y -1.5.
GameObject* volume(const std::string& name, const char* tag, glm::vec3 base, glm::vec3 size,
                   GameObject* parent, float yaw) {
    GameObject* g = GameObject::create(name, parent);
    g->setTag(tag);
    g->transform().setPosition(base + glm::vec3(0.0f, 0.5f * size.y, 0.0f));
    g->transform().setEulerAngles({0.0f, yaw, 0.0f});
    auto* c = g->addComponent<BoxCollider>();
    c->setSize(size);
    c->setTrigger(true);
    return g;
}

// Valid once buildVehicles has filled fits. A saved choice that is negative or past the end falls
// back to the first vehicle, and an empty list to a shared blank fit. The returned reference
// points into fits, so it must not be held while vehicles are still being added.
const VehicleFit& Build::chosenFit() const {
    static const VehicleFit kNone;
    const int32_t chosen = SaveData::Instance().finalPlayer();
    if (chosen >= 0 && static_cast<size_t>(chosen) < fits.size()) return fits[static_cast<size_t>(chosen)];
    return fits.empty() ? kNone : fits.front();
}

// Without terrain the answer is 0, which is also the top of the plain field that buildWorld lays
// down.
float Build::heightAt(glm::vec2 p) const { return terrain ? terrain->heightAt(p.x, p.y) : 0.0f; }

glm::vec3 Build::onGround(glm::vec2 p, float above) const { return {p.x, heightAt(p) + above, p.y}; }

void buildWorld(Build& b) {
    // A level brings its own world. Free driving picks one by mode, and a mode other than the
    // third and fourth gets the free world.
    const std::string& file = b.level                    ? b.level->world
                              : b.mode == modes::kThird  ? b.content->mode3World
                              : b.mode == modes::kFourth ? b.content->mode4World
                                                         : b.content->freeWorld;
    GameObject* root = br::buildWorld(worldNamed(file));
    b.terrain = root ? root->getComponent<World>() : nullptr;
    // Chosen even when there is no terrain, because the plain field, its sun and the camera
    // backgrounds take their colours and angles from it.
    b.env = &environmentOf(b.terrain ? b.terrain->desc().environment : EnvironmentKind::Countryside);
    if (!b.terrain) {
        // The safe default: a plain field with a sun, so the level still plays.
        Log::error("gameplay: world \"" + file + "\" could not be built; playing on a plain field");
        const Color field = b.env->ground[static_cast<size_t>(SurfaceKind::Grass)];
        GameObject* g = GameObject::create("Ground");
        // The slab is 1 high, so lowering its centre by 0.5 puts the top at 0, where heightAt
        // expects the ground when there is no terrain.
        g->transform().setPosition({0.0f, -0.5f, 0.0f});
        g->transform().setLocalScale({2400.0f, 1.0f, 2400.0f});
        g->addComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>("Ground", opaque(field));
        g->addComponent<BoxCollider>()->surface = SurfaceKind::Dirt;
        GameObject* sun = GameObject::create("Sun");
        sun->transform().setEulerAngles({b.env->sunAngles.x, b.env->sunAngles.y, 0.0f});
        sun->addComponent<Light>();
    }
    // Static, so that the reference below can bind to either list without copying the roads.
    static const std::vector<std::vector<glm::vec2>> kNoRoads;
    const std::vector<std::vector<glm::vec2>>& roads = b.terrain ? b.terrain->roadLines() : kNoRoads;
    if (b.level) {
        // Without terrain the lookup finds nothing for every name. resolvePlaces still runs,
        // because the later builders read b.places whenever a level is played.
        const MarkerLookup none = [](std::string_view) { return std::optional<Marker>(); };
        b.places = resolvePlaces(*b.level, b.terrain ? markersOf(*b.terrain) : none, roads);
        // Problems with places are logged and do not stop the scene. The level number is shown
        // counted from 1, while CurrentLevel counts from 0.
        for (const std::string& line : b.places.problems)
            Log::error("gameplay: level " + std::to_string(SaveData::Instance().CurrentLevel + 1) + ": " +
                       line);
        // Only x and z are kept; the height is taken from the ground again wherever the spawn is
        // used.
        b.spawn = {b.places.spawn.position.x, b.places.spawn.position.z};
        b.spawnYaw = b.places.spawn.yaw;
        for (glm::vec2 p : b.places.route) b.route.push_back(b.onGround(p, 0.5f));
        return;
    }
    // Free driving starts from the world's "spawn" marker, facing its way.
    if (const Marker* spawn = b.terrain ? b.terrain->marker("spawn") : nullptr) {
        b.spawn = {spawn->position.x, spawn->position.z};
        b.spawnYaw = spawn->yaw;
    } else if (b.terrain) {
        Log::error("gameplay: world \"" + file + "\" has no \"spawn\" marker; starting at its centre");
    }
    // Free driving has no planned route, so it gets a straight one of two points, the second 300
    // ahead of the spawn. Sine goes to x and cosine to z, as in headingOf: yaw 0 leads along +z
    // and yaw 90 along +x.
    const float r = glm::radians(b.spawnYaw);
    b.route = {b.onGround(b.spawn, 0.5f),
               b.onGround(b.spawn + 300.0f * glm::vec2(std::sin(r), std::cos(r)), 0.5f)};
}

// Builds every vehicle of the content on the same spawn and leaves them all inactive. Entry i of
// fits and of the controller's players is vehicle i of the content, and the saved finalPlayer is
// compared with that same index, so no vehicle may be skipped or reordered here.
void buildVehicles(Build& b) {
    const VehiclesContent& content = vehicleContent();
    const glm::vec2 spawn = b.spawn;
    const float yaw = b.spawnYaw;
    // One horn clip of two tones is made before the loop and shared by all the vehicles.
    auto horn =
        AudioSynth::layer("horn", {AudioSynth::tone("hornLow", 311.0f, 1.2f, Waveform::Square, 0.25f),
                                   AudioSynth::tone("hornHigh", 392.0f, 1.2f, Waveform::Square, 0.2f)});
    for (size_t i = 0; i < content.vehicles.size(); ++i) {
        VehicleParts parts;
        parts.playerInput = true;
        parts.cargoBed = true;
        const AssembledVehicle built = assembleVehicle(i, b.onGround(spawn), yaw, parts);
        GameObject* v = built.root;
        b.fits.push_back(built.fit);
        v->setTag(tags::kPlayer1);
        auto* td = v->addComponent<truckDetection>();
        td->audioSource = v->addComponent<AudioSource>();
        td->audioSource->playOnAwake = false;
        td->audioClip = gameClip(clips::kCheckpoint);
        v->addComponent<LevelFail>();
        // This is the second AudioSource on the truck; the first plays the checkpoint sound.
        // Looking one up by type could not tell them apart, so the pointers are kept and handed on
        // directly.
        auto* hornSource = v->addComponent<AudioSource>();
        hornSource->playOnAwake = false;
        hornSource->loop = true;
        hornSource->setClip(horn);
        // The volume round the truck that offers the enter-truck button to the character.
        GameObject* enter = GameObject::create("TruckEnterVolume", v);
        enter->setTag(tags::kTruckEnter);
        const glm::vec3 lo = built.fit.boundsMin, hi = built.fit.boundsMax;
        // The origin of a model need not be at the middle of its length, so the volume is centred
        // between the two z bounds. With bounds from -4 to 2 it sits at z -1.
        enter->transform().setLocalPosition({0.0f, 1.0f, 0.5f * (lo.z + hi.z)});
        auto* ec = enter->addComponent<BoxCollider>();
        // Reaches 2.4 past each side and 1.9 past each end, so that a character standing next to
        // the truck is inside. A truck 2.4 wide and 6 long gets a volume of 7.2 by 9.8.
        ec->setSize({hi.x - lo.x + 4.8f, 2.5f, hi.z - lo.z + 3.8f});
        ec->setTrigger(true);
        // The trucks all stand on one spot, so none may stay active while the scene is built.
        v->setActive(false);
        b.controller->players.emplace_back(v);
        // Only the chosen truck gives its horn and its enter volume to the rest of the scene.
        if (static_cast<int32_t>(i) == SaveData::Instance().finalPlayer()) {
            b.controller->hornSound = hornSource;
            b.truckVolume = enter;
        }
    }
    // When the saved choice matches no vehicle, the first one's volume is used, the same fallback
    // as in chosenFit. The lookup goes by name, so the text must match the one given in the loop.
    if (!b.truckVolume && !b.controller->players.empty())
        b.truckVolume = b.controller->players.front()->transform().find("TruckEnterVolume")->gameObject();

    GameObject* cam = GameObject::create("Main Camera");
    cam->transform().setPosition(b.onGround(spawn, 4.0f) - glm::vec3(0.0f, 0.0f, 10.0f));
    cam->addComponent<Camera>()->backgroundColor = opaque(b.env->skyHorizon);
    auto* follow = cam->addComponent<CarCamera>();
    follow->distance = 10.5f;
    follow->height = 4.2f;

    // The truck's running sound: on while the task runs.
    GameObject* truckSound = GameObject::create("truckSound");
    // The sound sits on an object of its own, so it can be switched without touching a vehicle and
    // does not depend on which truck is driven.
    auto* idle = truckSound->addComponent<AudioSource>();
    idle->loop = true;
    idle->setVolume(0.2f);
    idle->setClip(gameClip(clips::kTruckRumble));
    b.controller->truckSound = truckSound;
}

namespace {

/// A person made of primitives, with a walk cycle, a phone-call pose and an idle pose.
GameObject* person(const std::string& name, const MaterialPtr& shirt, const MaterialPtr& skin) {
    GameObject* root = GameObject::create(name);
    auto trousers = material("Trousers", {0.18f, 0.22f, 0.34f});
    GameObject* model = GameObject::create("Model", root);
    // Each piece hangs from a pivot at its joint, with the mesh half its height below, so that
    // turning the pivot swings the piece from its upper end. A leg 0.8 long with its pivot at 0.86
    // has its centre at 0.46. The pivot is returned because the poses and the extra pieces attach
    // to it.
    auto part = [&](const char* n, Primitive p, glm::vec3 at, glm::vec3 size, const MaterialPtr& m) {
        GameObject* pivot = GameObject::create(std::string(n) + "Pivot", model);
        pivot->transform().setLocalPosition(at);
        GameObject* g = GameObject::create(n, pivot);
        g->transform().setLocalPosition({0.0f, -0.5f * size.y, 0.0f});
        g->transform().setLocalScale(size);
        auto* mesh = g->addComponent<MeshRenderer>();
        mesh->primitive = p;
        mesh->sharedMaterial = m;
        return pivot;
    };
    // Pieces that ride on a limb or the body: placed in its pivot's space.
    auto extra = [&](const char* n, GameObject* on, Primitive p, glm::vec3 at, glm::vec3 size,
                     const MaterialPtr& m) {
        GameObject* g = GameObject::create(n, on);
        g->transform().setLocalPosition(at);
        g->transform().setLocalScale(size);
        auto* mesh = g->addComponent<MeshRenderer>();
        mesh->primitive = p;
        mesh->sharedMaterial = m;
    };
    auto shoes = material("Shoes", {0.12f, 0.10f, 0.09f});
    auto cap = material("Cap", {0.15f, 0.30f, 0.55f});
    GameObject* torso = part("Torso", Primitive::Box, {0.0f, 1.5f, 0.0f}, {0.5f, 0.62f, 0.28f}, shirt);
    extra("Shoulders", torso, Primitive::Cylinder, {0.0f, -0.04f, 0.0f}, {0.56f, 0.12f, 0.3f}, shirt);
    // Heights count from the torso pivot at 1.5. The torso box ends 0.62 lower, at 0.88, and the
    // belt is centred there to cover the seam to the hips.
    extra("Belt", torso, Primitive::Box, {0.0f, -0.62f, 0.0f}, {0.48f, 0.07f, 0.29f}, shoes);
    extra("Hips", torso, Primitive::Box, {0.0f, -0.7f, 0.0f}, {0.44f, 0.14f, 0.26f}, trousers);
    extra("Neck", torso, Primitive::Cylinder, {0.0f, 0.06f, 0.0f}, {0.12f, 0.12f, 0.12f}, skin);
    GameObject* head = part("Head", Primitive::Sphere, {0.0f, 1.97f, 0.0f}, {0.28f, 0.32f, 0.3f}, skin);
    extra("Cap", head, Primitive::Cylinder, {0.0f, -0.06f, 0.0f}, {0.31f, 0.1f, 0.31f}, cap);
    extra("CapPeak", head, Primitive::Box, {0.0f, -0.1f, 0.17f}, {0.24f, 0.03f, 0.14f}, cap);
    extra("Nose", head, Primitive::Sphere, {0.0f, -0.17f, 0.15f}, {0.06f, 0.07f, 0.06f}, skin);
    GameObject* armL = part("ArmL", Primitive::Cylinder, {-0.33f, 1.48f, 0.0f}, {0.13f, 0.58f, 0.13f}, shirt);
    GameObject* armR = part("ArmR", Primitive::Cylinder, {0.33f, 1.48f, 0.0f}, {0.13f, 0.58f, 0.13f}, shirt);
    for (GameObject* arm : {armL, armR})
        extra("Hand", arm, Primitive::Sphere, {0.0f, -0.62f, 0.0f}, {0.11f, 0.12f, 0.11f}, skin);
    GameObject* legL =
        part("LegL", Primitive::Cylinder, {-0.12f, 0.86f, 0.0f}, {0.17f, 0.8f, 0.17f}, trousers);
    GameObject* legR =
        part("LegR", Primitive::Cylinder, {0.12f, 0.86f, 0.0f}, {0.17f, 0.8f, 0.17f}, trousers);
    for (GameObject* leg : {legL, legR})
        extra("Shoe", leg, Primitive::Box, {0.0f, -0.82f, 0.05f}, {0.16f, 0.09f, 0.28f}, shoes);

    auto* anim = root->addComponent<Animator>();
    using Op = AnimatorCondition::Op;
    // Idle carries no condition, so it is the state left when there is neither a call nor a speed
    // above 0.3.
    anim->states = {
        {"Call", {{"call", Op::IsTrue, 0.0f}}}, {"Walk", {{"speed", Op::Greater, 0.3f}}}, {"Idle", {}}};
    auto* pose = root->addComponent<PoseDriver>();
    pose->animator = anim;
    // The last key repeats the first, so the swing can start over without a jump: 30 degrees
    // becomes -30 after 0.3 seconds and 30 again after 0.6.
    auto swing = [](float a) {
        return std::vector<PoseKey>{{0.0f, {a, 0, 0}, {}}, {0.3f, {-a, 0, 0}, {}}, {0.6f, {a, 0, 0}, {}}};
    };
    // A leg moves with the arm of the other side, as in a real walk: the left leg and right arm
    // start at positive angles, the right leg and left arm at negative ones.
    pose->tracks = {{"Walk", legL, swing(30.0f), true},
                    {"Walk", legR, swing(-30.0f), true},
                    {"Walk", armL, swing(-25.0f), true},
                    {"Walk", armR, swing(25.0f), true},
                    // The phone to the ear, the other hand on the hip.
                    {"Call", armR, {{0.0f, {0, 0, 0}, {}}, {0.4f, {-150.0f, 0, -25.0f}, {}}}, false},
                    {"Call", armL, {{0.0f, {0, 0, 0}, {}}, {0.4f, {0, 0, -25.0f}, {}}}, false},
                    {"Idle",
                     armL,
                     {{0.0f, {0, 0, 2.0f}, {}}, {1.5f, {0, 0, -2.0f}, {}}, {3.0f, {0, 0, 2.0f}, {}}},
                     true}};
    return root;
}

}  // namespace

void buildCharacter(Build& b) {
    auto shirt = material("Shirt", {0.85f, 0.55f, 0.15f});
    auto skin = material("Skin", {0.88f, 0.70f, 0.56f});
    const glm::vec2 at = b.level ? glm::vec2(b.places.character.position.x, b.places.character.position.z)
                                 : b.spawn + glm::vec2(-6.0f, -2.0f);
    GameObject* c = person("characterPlayer", shirt, skin);
    c->setTag(tags::kPlayer);
    // The small lift of 0.02 starts the feet just clear of the ground instead of inside it.
    c->transform().setPosition(ground(at, b.heightAt(at) + 0.02f));
    auto* capsule = c->addComponent<CapsuleCollider>();
    capsule->setRadius(0.35f);
    capsule->setHeight(1.9f);
    // Half the height of 1.9, so the capsule stands with its lower end at the character's origin,
    // between the feet.
    capsule->setCenter({0.0f, 0.95f, 0.0f});
    c->addComponent<Rigidbody>()->setMass(70.0f);
    auto* walk = c->addComponent<FootController>();
    c->addComponent<thirdPersonDetection>();
    b.character = c;

    GameObject* fake = person("fakeCharacter", shirt, skin);
    fake->setActive(false);

    GameObject* cam = GameObject::create("CharacterCamera");
    auto* camera = cam->addComponent<Camera>();
    camera->priority = 1;
    camera->backgroundColor = opaque(b.env->skyHorizon);
    auto* follow = cam->addComponent<FollowCamera>();
    follow->target = c;
    // The camera follows the character and the controller is given the camera, so both objects
    // must exist before this link is made.
    walk->viewer = cam;
    b.characterCamera = cam;

    // Both start places come from the level: the first serves levels 0 to 5, the second the rest.
    for (auto* slot : {&b.controller->characterPoint1, &b.controller->characterPoint2}) {
        // The address of the field being filled decides the name, so that each of the two points
        // can be found under its own.
        GameObject* p = GameObject::create(slot == &b.controller->characterPoint1 ? "characterPoint1"
                                                                                  : "characterPoint2");
        p->transform().setPosition(ground(at, b.heightAt(at) + 0.02f));
        // Facing the truck: walking straight ahead gets the player in.
        p->transform().setEulerAngles({0.0f, headingOf(at, b.spawn), 0.0f});
        *slot = p;
    }
    b.controller->characterPlayer = c;
    b.manager->orignalCharacter = c;
    b.manager->fakeCharacter = fake;
    b.manager->characterAnim = fake->getComponent<Animator>();
}

}  // namespace gameplay

void buildGameplayScene(Scene& /*scene*/) {
    using namespace gameplay;
    createSoundObject(true);
    Build b;
    b.content = &missionContent();
    SaveData& save = SaveData::Instance();
    b.mode = save.ModeID();
    b.freeDriving = b.mode != modes::kMain;
    // An unknown mode is only reported: it differs from kMain, so freeDriving is already true, and
    // buildWorld gives it the free world.
    if (b.mode < modes::kMain || b.mode > modes::kFourth)
        Log::warning("gameplay: mode " + std::to_string(b.mode) + " is not a mission mode; driving freely");
    const std::vector<MissionLevel>& levels = b.content->levels;
    if (!b.freeDriving) {
        // The sign is tested before the cast, because -1 as a size_t would be a huge number. The
        // corrected value is written back to the save data, since buildLevels reads CurrentLevel
        // from there and has to arrive at the same level as b.level.
        if (save.CurrentLevel < 0 || static_cast<size_t>(save.CurrentLevel) >= levels.size()) {
            Log::error("gameplay: level " + std::to_string(save.CurrentLevel) + " is not among the " +
                       std::to_string(levels.size()) + " levels; playing level 1");
            save.CurrentLevel = 0;
        }
        // Points into the loaded mission content and not at a copy, so that content has to stay in
        // place while the scene is built. In free driving b.level stays null, which the builders
        // take as the sign that no level is played.
        b.level = &levels[static_cast<size_t>(save.CurrentLevel)];
    }

    // Both come first because buildVehicles adds the trucks to the controller and buildCharacter
    // fills fields of both.
    b.controller = GameObject::create("GameController")->addComponent<GameController>();
    b.manager = GameObject::create("levelManager")->addComponent<levelManager>();
    buildWorld(b);
    buildVehicles(b);
    buildCharacter(b);
    // Has to follow buildVehicles: the cargo places are worked out from chosenFit(), which has
    // only a blank fit to offer until the vehicles are there.
    buildLevels(b);
    buildScreens(b);
    buildNavigation(b);
}

}  // namespace br
