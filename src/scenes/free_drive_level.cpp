/*
 * Builds a level the player can drive in and runs it. buildFreeDriveLevel picks a world, finds the
 * starting marker, then makes the props, the player's vehicle, the camera, the FreeDriveLevel
 * component and last the HUD, which binds its buttons to that component. From then on update turns
 * the car's motion into the speed text and the engine's revs, and Escape or Return switch between
 * PauseBtn and ResumeBtn. Pausing is shared state in three places (time scale, audio listener,
 * pause panel), so each way in or out has to change all of them together. The world and marker
 * named in advance are held by the runtime and must be set before the level is built.
 */
#include "scenes/free_drive_level.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "audio/sound_manager.h"
#include "audio/sound_objects.h"
#include "frontend/scenes.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/input.h"
#include "platform/ui/mini_map.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/car_reset.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/mobile_controller_setting.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/vehicle_tuning.h"
#include "platform/world/world.h"
#include "platform/world/world_map.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/drive_hud.h"
#include "scenes/driving_vehicle.h"
#include "scenes/mini_map_hud.h"
#include "scenes/touch_controls.h"
#include "scenes/ui_helpers.h"
#include "scenes/vehicle_addons.h"
#include "scenes/vehicle_content.h"
#include "scenes/vehicle_models.h"
#include "scenes/world_content.h"

namespace br {
namespace {

using ui::at;

using MaterialPtr = std::shared_ptr<Material>;

// Each call makes a separate material, so shapes share one only when the same pointer is handed to
// them, as the crates do.
MaterialPtr material(const char* name, Color c) { return std::make_shared<Material>(name, c); }

/// A drawn shape at a world place, without a collider.
GameObject* shape(const std::string& name, Primitive primitive, glm::vec3 position, glm::vec3 scale,
                  const MaterialPtr& m, glm::vec3 euler = glm::vec3(0.0f), GameObject* parent = nullptr) {
    GameObject* g = GameObject::create(name, parent);
    // Position and rotation are set in world space after the object has its parent, so they hold
    // under any parent. The scale is local and would be multiplied by a scaled parent.
    g->transform().setPosition(position);
    g->transform().setEulerAngles(euler);
    g->transform().setLocalScale(scale);
    auto* mesh = g->addComponent<MeshRenderer>();
    mesh->primitive = primitive;
    mesh->sharedMaterial = m;
    return g;
}

/// A box drawn and collided at once (the unit collider scales with the object); `mass` > 0 makes it loose.
GameObject* block(const std::string& name, glm::vec3 position, glm::vec3 size, const MaterialPtr& m,
                  glm::vec3 euler = glm::vec3(0.0f), float mass = 0.0f) {
    GameObject* g = shape(name, Primitive::Box, position, size, m, euler);
    g->addComponent<BoxCollider>();
    // A mass of 0 adds no body, so the piece stays fixed: the gate uses this, while crates (40)
    // and cones (4) can be knocked away.
    if (mass > 0.0f) g->addComponent<Rigidbody>()->setMass(mass);
    return g;
}

// The world the level drives in: the countryside for missions and free drive, the race track, desert
// or snow world for the race scene's modes, or the one named on the command line.
std::string worldFor(FreeDriveScene scene) {
    // A named world wins over both the scene and the mode; an empty name means no choice was made.
    if (const std::string& chosen = freeDriveWorld(); !chosen.empty()) return chosen;
    // Only the race scene looks at the mode here. Any mode other than desert or snow gets the race
    // track.
    if (scene == FreeDriveScene::Racing) {
        switch (SaveData::Instance().ModeID()) {
            case modes::kDesert:
                return "desert";
            case modes::kSnow:
                return "snow";
            default:
                return "racetrack";
        }
    }
    return "countryside";
}

// Crates to knock over on the road ahead of the spawn point, and for the race scene a start gate and a slalom
// of loose cones, all set on the ground where they stand.
void buildProps(FreeDriveScene scene, const World& world, const Marker& spawn) {
    auto wood = material("Crate", {0.60f, 0.40f, 0.20f, 1.0f});
    // The props are laid out along the marker's own axes, so they keep their arrangement in front
    // of the vehicle whichever way the spawn faces.
    const glm::vec3 right = spawn.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 ahead = spawn.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // Drops the given height and uses the terrain's at that x and z. `up` is where the centre
    // goes, so half a piece's height rests it on the ground: 0.5 for a crate, 2.5 for a 5 high
    // post, 0.4 for a cone.
    auto ground = [&](glm::vec3 p, float up) { return glm::vec3(p.x, world.heightAt(p.x, p.z) + up, p.z); };
    // A pyramid of crates across the road ahead; the top one is "Crate10".
    int crates = 0;
    const glm::vec3 base = spawn.position + 35.0f * ahead;
    // Rows hold 4, 3, 2 and 1 crates, ten in all, and the numbering runs from the bottom row up.
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4 - row; ++i) {
            // Centres each row on the road line. Row 0 subtracts 1.5, giving -1.575, -0.525, 0.525
            // and 1.575; row 3 has a single crate at 0. The 1.05 step leaves a gap of 0.05 between
            // unit crates, so neighbours do not start out touching.
            const float across = (static_cast<float>(i) - 0.5f * static_cast<float>(3 - row)) * 1.05f;
            block("Crate" + std::to_string(++crates),
                  ground(base + across * right, 0.5f + static_cast<float>(row)), glm::vec3(1.0f), wood,
                  {0.0f, spawn.yaw, 0.0f}, 40.0f);
        }

    if (scene == FreeDriveScene::Racing) {
        auto gate = material("Gate", {0.85f, 0.85f, 0.88f, 1.0f});
        auto cone = material("Cone", {0.95f, 0.45f, 0.10f, 1.0f});
        const glm::vec3 at = spawn.position + 12.0f * ahead;
        const glm::vec3 euler{0.0f, spawn.yaw, 0.0f};
        // The posts stand 11 apart between centres and are 0.5 wide, which leaves an opening of
        // 10.5 to drive through.
        block("GatePostL", ground(at - 5.5f * right, 2.5f), {0.5f, 5.0f, 0.5f}, gate, euler);
        block("GatePostR", ground(at + 5.5f * right, 2.5f), {0.5f, 5.0f, 0.5f}, gate, euler);
        // The banner's 11.5 width reaches the outer faces of both posts (2 x 5.5 + 0.5). Its
        // height is taken from the spawn, not from the ground below: its underside is at 5.4 - 0.4
        // = 5.0, level with the post tops on flat ground.
        block("GateBanner", at + glm::vec3(0.0f, 5.4f, 0.0f), {11.5f, 0.8f, 0.3f}, cone, euler);
        for (int i = 0; i < 6; ++i) {
            // Cones stand at 55, 61, 67, 73, 79 and 85 ahead, beyond the crates at 35, and swap
            // between 2 left and 2 right of the line.
            const glm::vec3 p = spawn.position + (55.0f + 6.0f * static_cast<float>(i)) * ahead +
                                (i % 2 == 0 ? -2.0f : 2.0f) * right;
            block("Cone" + std::to_string(i + 1), ground(p, 0.4f), {0.5f, 0.8f, 0.5f}, cone, euler, 4.0f);
        }
    }
}

size_t chosenVehicle(const VehiclesContent& content) {
    const int32_t chosen = SaveData::Instance().finalPlayer();
    // The sign is tested before the cast, because a negative index turned into size_t would become
    // a huge number.
    if (chosen >= 0 && static_cast<size_t>(chosen) < content.vehicles.size())
        return static_cast<size_t>(chosen);
    Log::error("free drive: chosen vehicle " + std::to_string(chosen) + " is not in the list of " +
               std::to_string(content.vehicles.size()) + " vehicles; driving " +
               content.vehicles.front().name);
    return 0;
}

// The chosen vehicle at the spawn point, painted and tuned as its entry says, with its engine sound.
GameObject* buildPlayer(const Marker& at, CarController*& car, EngineSound*& engine) {
    const VehiclesContent& content = vehicleContent();
    const size_t index = chosenVehicle(content);

    GameObject* spawn = GameObject::create("SpawnPoint");
    spawn->transform().setPosition(at.position);
    spawn->transform().setRotation(at.rotation);

    VehicleParts parts;
    parts.playerInput = true;
    // The vehicle is built facing yaw 0, with its height worked out from the marker's ground. Only
    // the rotation is replaced afterwards, so that resting height is kept and the marker's full
    // rotation is used, not just its yaw.
    GameObject* player = assembleVehicle(index, at.position, 0.0f, parts).root;
    player->transform().setRotation(at.rotation);
    player->setTag("Player1");
    car = player->getComponent<CarController>();
    // The parts leave engineSound off, so this component is the vehicle's engine note here, and
    // FreeDriveLevel::update feeds it the revs.
    engine = player->addComponent<EngineSound>();
    voiceVehicle(*engine, *car, content.vehicles[index].model, true);
    return player;
}

void buildControls(CarInput& input, GameObject* hud) {
    // Free drive has no horn.
    buildTouchControls(ui::fullWidget("MobileControls", hud), &input);
}

// Reads level.car and fills in the level's speedText, PausePanel and LoadingBackModeSeletion
// handles, so the car must be assigned before this is called.
void buildHud(FreeDriveLevel& level, FreeDriveScene scene, CarInput* input,
              std::shared_ptr<const WorldMap> map) {
    constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.45f};
    GameObject* hud = ui::fullWidget("HUD", nullptr);

    GameObject* levelPanel =
        ui::panel("LevelPanel", hud, at({0.0f, 1.0f}, {220.0f, -40.0f}, {400.0f, 52.0f}), kShade);
    auto* caption = ui::fullWidget("LevelText", levelPanel)->addComponent<Text>();
    caption->setText(freeDriveLabel(scene));
    caption->fontSize = 28.0f;
    // Shaded like the level caption: the sky behind it is too light for plain white text.
    GameObject* hintPanel =
        ui::panel("HintPanel", hud, at({0.5f, 1.0f}, {0.0f, -40.0f}, {420.0f, 52.0f}), kShade);
    auto* hint = ui::fullWidget("Hint", hintPanel)->addComponent<Text>();
    hint->setText("W/S drive, A/D steer, Space handbrake, R reset, Esc pause");
    hint->fontSize = 16.0f;
    ui::bind(
        ui::iconButton("PauseBtn", hud, at({1.0f, 1.0f}, {-100.0f, -40.0f}, {160.0f, 56.0f}), "Menu", "home"),
        &level, &FreeDriveLevel::PauseBtn);
    if (CarController* c = level.car.get())
        if (auto* reset = c->getComponent<CarReset>())
            ui::bind(ui::iconButton("ResetBtn", hud, at({1.0f, 1.0f}, {-270.0f, -40.0f}, {160.0f, 56.0f}),
                                    "Reset", "restart"),
                     reset, &CarReset::ResetBtn);

    GameObject* speedPanel =
        ui::panel("SpeedPanel", hud, at({0.5f, 0.0f}, {0.0f, 60.0f}, {220.0f, 80.0f}), kShade);
    auto* speed = ui::fullWidget("SpeedText", speedPanel)->addComponent<Text>();
    speed->setText("0 km/h");
    speed->fontSize = 40.0f;
    level.speedText = speed;

    buildDriveHud(hud, level.car.get());
    // Without a CarInput there is nothing for the touch controls to steer, so they are left out
    // and the rest of the HUD is still built.
    if (input) buildControls(*input, hud);
    // Under the level's caption.
    MiniMap* mini = buildMiniMap(hud, 80.0f, std::move(map));
    if (CarController* car = level.car.get()) mini->player = car->gameObject();
    GameObject* pause = ui::dialogue("PausePanel", hud, {420.0f, 300.0f});
    ui::label("PauseTitle", pause, at({0.5f, 1.0f}, {0.0f, -50.0f}, {380.0f, 60.0f}), "Paused", 40.0f);
    ui::bind(ui::button("ResumeBtn", pause, at({0.5f, 0.5f}, {0.0f, -10.0f}, {300.0f, 64.0f}), "Resume"),
             &level, &FreeDriveLevel::ResumeBtn);
    ui::bind(ui::button("MenuBtn", pause, at({0.5f, 0.0f}, {0.0f, 60.0f}, {300.0f, 64.0f}), "Levels"), &level,
             &FreeDriveLevel::MenuBtn);
    // The handle keeps the dialogue's parent, not the dialogue itself. The parent is what gets
    // shown and hidden, and paused() reads its active flag, so both must refer to the same object.
    level.PausePanel = pause->parent();
    pause->parent()->setActive(false);
    // Last, so it draws over the whole HUD.
    level.LoadingBackModeSeletion =
        ui::loadingScreen("LoadingBackModeSeletion", hud, std::string(sceneName(Scenes::LevelSelection)));
}

}  // namespace

std::string freeDriveLabel(FreeDriveScene scene) {
    if (const std::string& world = freeDriveWorld(); !world.empty()) return "Free drive - " + world;
    const SaveData& save = SaveData::Instance();
    // Turns a stored index counted from 0 into a level number counted from 1: 2 gives "Level 3 -
    // free drive", and a negative index counts as 0 and gives 1. The sum is done in 64 bits
    // because adding 1 to the largest int32_t would overflow.
    auto numbered = [](const char* what, int32_t index) {
        return std::string(what) + " " + std::to_string(static_cast<int64_t>(std::max(index, 0)) + 1) +
               " - free drive";
    };
    const int32_t mode = save.ModeID();
    if (scene == FreeDriveScene::Racing) {
        switch (mode) {
            case modes::kDesert:
                return numbered("Desert level", save.CurrentLevelDesert);
            case modes::kSnow:
                return numbered("Snow level", save.CurrentLevelSnow);
            default:
                return numbered("Race level", save.RacingTrakCurrentLevel);
        }
    }
    switch (mode) {
        case modes::kFree:
            return "Free drive";
        case modes::kThird:
            return "Free start 1 - free drive";
        case modes::kFourth:
            return "Free start 2 - free drive";
        default:
            return numbered("Level", save.CurrentLevel);
    }
}

void FreeDriveLevel::start() {
    // Whatever screen came before may have stopped time.
    Time::setTimeScale(1.0f);
    // The try is keyed by the vehicle's position on the selection screen, which is what was chosen.
    if (usesUpTry) Runtime::current().prefs().setInt(keys::allPlayers(SaveData::Instance().finalPlayer()), 0);
    playMusic();
}

void FreeDriveLevel::playMusic() {
    SoundManager* sm = SoundManager::instance();
    // With no sound manager the level runs without music.
    if (!sm) return;
    if (!raceMusic) {
        sm->playGamePlaySound();
        return;
    }
    // The race holder switches on alone: the menu and mission music must not play under it.
    for (const Handle<GameObject>* h : {&sm->mainMenuSound, &sm->gamePlaySound})
        if (GameObject* g = h->get()) g->setActive(false);
    sm->playGamePlaySoundTrak();
}

void FreeDriveLevel::MenuBtn() {
    GameObject* loading = LoadingBackModeSeletion.get();
    if (!loading) {
        Log::warning("FreeDriveLevel.MenuBtn: no loading screen to open");
        return;
    }
    if (loading->activeSelf()) return;  // already on its way
    SoundManager::playButtonClick();
    // This is normally reached from the pause panel, with time stopped and sound paused. Both are
    // global and would outlast the panel, so they are put back before it closes.
    Time::setTimeScale(1.0f);
    AudioListener::setPaused(false);
    if (GameObject* p = PausePanel.get()) p->setActive(false);
    // Let go of the pedals: nothing drives behind the loading screen.
    if (CarController* c = car.get())
        if (auto* input = c->getComponent<CarInput>()) input->setEnabled(false);
    if (SoundManager* sm = SoundManager::instance()) sm->playMainMenuSound();
    // Showing the screen also locks the level: from here MenuBtn returns early and PauseBtn
    // refuses to open the panel.
    loading->setActive(true);
}

// The panel's active flag is the only record of being paused; with no panel the level counts as
// not paused.
bool FreeDriveLevel::paused() const {
    GameObject* p = PausePanel.get();
    return p && p->activeSelf();
}

void FreeDriveLevel::PauseBtn() {
    GameObject* p = PausePanel.get();
    GameObject* loading = LoadingBackModeSeletion.get();
    // Refused while the loading screen is up, since stopping time there would undo what MenuBtn
    // has just restored.
    if (!p || paused() || (loading && loading->activeSelf())) return;
    SoundManager::playButtonClick();
    Time::setTimeScale(0.0f);
    AudioListener::setPaused(true);
    p->setActive(true);
}

void FreeDriveLevel::ResumeBtn() {
    GameObject* p = PausePanel.get();
    // Does nothing unless the panel is open, so a stray call cannot restart time or sound that
    // something else has stopped.
    if (!p || !paused()) return;
    SoundManager::playButtonClick();
    p->setActive(false);
    AudioListener::setPaused(false);
    Time::setTimeScale(1.0f);
}

void FreeDriveLevel::update() {
    // Escape (and a gamepad's Back or B) or Return (a gamepad's Start) pause and resume.
    if (Input::getKeyDown(KeyCode::Escape) || Input::getKeyDown(KeyCode::Return)) {
        if (paused())
            ResumeBtn();
        else
            PauseBtn();
    }
    CarController* c = car.get();
    // The keys are handled above this check, so pausing still works when the car is gone.
    if (!c) return;
    // Metres per second to km/h, without the sign: 20 forward or -20 in reverse both read 72. A
    // speed that is not finite is shown as 0, because lround has no defined result for it.
    const float kmh = std::abs(c->forwardSpeed()) * 3.6f;
    if (Text* t = speedText.get())
        t->setText(std::to_string(std::isfinite(kmh) ? std::lround(kmh) : 0L) + " km/h");
    if (EngineSound* e = engineSound.get()) {
        const float rpm = std::abs(c->carRpm()) * 1000.0f;
        // An idle speed that is negative or not finite counts as 0, which keeps the lower bound
        // below usable.
        const float idle = std::isfinite(e->idleRpm) ? std::max(0.0f, e->idleRpm) : 0.0f;
        // With an idle of 800 and the limit at 6000, a wheel spin of 2.5 gives 2500, 0.3 is raised
        // to 800 and 9 is cut to 6000. std::clamp needs its bounds in order, so the upper one is
        // never allowed below idle.
        e->engineRpm = std::isfinite(rpm) ? std::clamp(rpm, idle, std::max(idle, maxEngineRpm)) : idle;
    }
}

namespace {
// Both strings start out empty, which the code that reads them takes as no choice.
struct ChosenWorld {
    std::string name;
    std::string marker;
};
}  // namespace

// Returns a reference to the stored string, so a later setFreeDriveWorld changes what a held
// reference reads.
const std::string& freeDriveWorld() { return Runtime::current().local<ChosenWorld>().name; }
void setFreeDriveWorld(std::string name) { Runtime::current().local<ChosenWorld>().name = std::move(name); }
const std::string& freeDriveMarker() { return Runtime::current().local<ChosenWorld>().marker; }
void setFreeDriveMarker(std::string name) {
    Runtime::current().local<ChosenWorld>().marker = std::move(name);
}

void buildFreeDriveLevel(FreeDriveScene scene) {
    createSoundObject(true);

    const std::string worldName = worldFor(scene);
    std::shared_ptr<const WorldDesc> desc = worldNamed(worldName);
    // A world that cannot be found falls back to the countryside; when the countryside itself is
    // missing there is no second lookup.
    if (!desc && worldName != "countryside") desc = worldNamed("countryside");
    GameObject* root = buildWorld(desc);
    World* world = root ? root->getComponent<World>() : nullptr;
    // Without a world (its content failed to load) the vehicle stands on a plain field.
    Marker spawn;
    if (world && world->marker("spawn")) {
        spawn = *world->marker("spawn");
    } else {
        if (world) Log::error("free drive: world \"" + world->desc().name + "\" has no \"spawn\" marker");
        // The box is 1 thick and centred at -0.5, so its top lies at y = 0, exactly where the
        // fallback spawn puts the vehicle.
        if (!world)
            shape("Ground", Primitive::Box, {0.0f, -0.5f, 0.0f}, {600.0f, 1.0f, 600.0f},
                  material("Ground", {0.30f, 0.45f, 0.22f, 1.0f}))
                ->addComponent<BoxCollider>();
        spawn.position = world ? glm::vec3(0.0f, world->heightAt(0.0f, 0.0f), 0.0f) : glm::vec3(0.0f);
    }
    // The props take their heights from the terrain, so the plain field has none.
    if (world) buildProps(scene, *world, spawn);
    // A designer may start somewhere else in the world (--at): the crates stay by the spawn.
    Marker start = spawn;
    if (const std::string& at = freeDriveMarker(); world && !at.empty()) {
        if (const Marker* m = world->marker(at))
            start = *m;
        else
            Log::error("free drive: world \"" + world->desc().name + "\" has no marker \"" + at +
                       "\"; starting at the spawn");
    }

    CarController* car = nullptr;
    EngineSound* engine = nullptr;
    GameObject* player = buildPlayer(start, car, engine);

    GameObject* cam = GameObject::create("Main Camera");
    auto* camera = cam->addComponent<Camera>();
    camera->backgroundColor = Color{0.50f, 0.68f, 0.86f, 1.0f};
    camera->farClipPlane = 1200.0f;
    auto* follow = cam->addComponent<CarCamera>();
    follow->target = player;
    // A little higher and further back than the package's default, so the road ahead shows over the body.
    follow->distance = 10.5f;
    follow->height = 4.2f;
    // Only the plain field gets its light here; with a world in place none is added.
    if (!world) {
        GameObject* sun = GameObject::create("Sun");
        sun->transform().setEulerAngles({50.0f, -30.0f, 0.0f});
        sun->addComponent<Light>();
    }

    auto* level = GameObject::create("FreeDriveLevel")->addComponent<FreeDriveLevel>();
    level->car = car;
    level->engineSound = engine;
    level->raceMusic = scene == FreeDriveScene::Racing;
    // Only the gameplay scene spends the try: start() then writes 0 to the chosen vehicle's key. A
    // race leaves it as it was.
    level->usesUpTry = scene == FreeDriveScene::Gameplay;
    buildHud(*level, scene, player->getComponent<CarInput>(), miniMapOf(world));
}

}  // namespace br
