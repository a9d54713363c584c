// The level records of the gameplay scene and the content and task of the level being played.
#include <cmath>

#include "ads/ad_placements.h"
#include "audio/game_clips.h"
#include "missions/game_controller.h"
#include "missions/mission_glue.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/world/water.h"
#include "platform/world/world.h"
#include "progress/save_data.h"
#include "scenes/drive_hud.h"
#include "scenes/gameplay_scene_parts.h"
#include "scenes/ui_helpers.h"

namespace br::gameplay {
namespace {

using MaterialPtr = std::shared_ptr<Material>;
using ui::at;

MaterialPtr tint(const std::string& name, Color c) { return std::make_shared<Material>(name, c); }

// The position and scale are in the parent's space. Under a volume that means offsets from the
// centre of its box, not from the ground.
GameObject* mark(const std::string& name, Primitive p, glm::vec3 local, glm::vec3 scale, const MaterialPtr& m,
                 GameObject* parent) {
    GameObject* g = GameObject::create(name, parent);
    g->transform().setLocalPosition(local);
    g->transform().setLocalScale(scale);
    auto* mesh = g->addComponent<MeshRenderer>();
    mesh->primitive = p;
    mesh->sharedMaterial = m;
    return g;
}

void buildConversation(GameObject* levelObject, const MissionLevel& level) {
    // Anchored to the bottom edge and raised by kBannerClearance, so that the panel keeps clear of
    // the ad banner.
    GameObject* box = ui::panel("ConversationPanel", levelObject,
                                at({0.5f, 0.0f}, {0.0f, 205.0f + kBannerClearance}, {760.0f, 150.0f}),
                                {0.05f, 0.07f, 0.10f, 0.88f});
    Text* caller = ui::label("CallerName", box, at({0.0f, 1.0f}, {120.0f, -24.0f}, {220.0f, 36.0f}),
                             "On the phone", 22.0f);
    caller->color = ui::colors::accent;
    // Starts empty; the conversation manager is given this label together with the lines of the
    // level.
    Text* line = ui::label("conversation", box, at({0.5f, 0.5f}, {0.0f, -12.0f}, {720.0f, 90.0f}), "", 28.0f);
    auto* talk = levelObject->addComponent<conversationManager>();
    talk->conversation = line;
    talk->allConversation = level.lines;
}

// Fills the task of the level being played: pick-up, destination, checkpoints, fail zones, water
// watchers and an optional chest. What hangs under taskObject appears and disappears with it. The
// chest's dialogue, the crate template and the cargo loader have no parent here and are switched
// on their own. The parts that the task script works with are handed over through the fields of
// levelTask.
void buildTask(Build& b, GameObject* taskObject, const MissionLevel& level) {
    const LevelPlaces& places = b.places;
    auto base = [](const Marker& m) { return m.position; };
    auto* task = taskObject->addComponent<levelTask>();
    auto yellow = tint("PickUpMark", {0.98f, 0.80f, 0.15f, 0.55f});
    auto green = tint("DestinationMark", {0.20f, 0.85f, 0.35f, 0.55f});
    auto wood = tint("Crate", {0.62f, 0.42f, 0.22f, 1.0f});
    auto banner = tint("Checkpoint", {0.95f, 0.95f, 0.98f, 1.0f});
    auto mud = tint("FailZone", {0.40f, 0.18f, 0.10f, 0.75f});

    // Turned along the route at this place, so that local x runs across the road; the cargo pile's
    // place beside the road relies on it.
    GameObject* pick = volume("PickUp", tags::kPoint, base(places.pickup), {10.0f, 3.0f, 10.0f}, taskObject,
                              places.headingAt({places.pickup.position.x, places.pickup.position.z}));
    // The centre of the volume is 1.5 above its base, so -1.45 leaves the ring 0.05 over the
    // ground, enough to keep it from sinking into the surface.
    mark("PickUpRing", Primitive::Cylinder, {0.0f, -1.45f, 0.0f}, {10.0f, 0.05f, 10.0f}, yellow, pick);
    GameObject* arrow =
        mark("PickUpArrow", Primitive::Box, {0.0f, 3.5f, 0.0f}, {0.6f, 1.6f, 0.6f}, yellow, pick);
    arrow->addComponent<Rotate>();
    // Beside the road, on the right of the way.
    GameObject* pile = GameObject::create("PickUpCargo", pick);
    // The volume is 5 wide to each side, so at 7 the pile starts 2 outside it and the truck can
    // drive through. Local y -1.5 is the ground.
    pile->transform().setLocalPosition({7.0f, -1.5f, 0.0f});
    // Crates alternate between two columns and rise by one layer after every second crate. The
    // first layer is at 0.35, half a crate, so it rests on the ground. Index 3, for example, lands
    // at x 0.8, y 1.05 and z 0. A level without cargo gets an empty pile.
    for (int i = 0; i < level.cargo; ++i)
        mark("PileCrate" + std::to_string(i + 1), Primitive::Box,
             {0.8f * static_cast<float>(i % 2), 0.35f + 0.7f * static_cast<float>(i / 2),
              0.8f * static_cast<float>(i % 3)},
             glm::vec3(0.7f), wood, pile);
    task->point1 = pick;
    task->point1_Objects = pile;

    GameObject* dest =
        volume("Destination", tags::kDestination, base(places.destination), {12.0f, 3.0f, 12.0f}, taskObject);
    GameObject* arrived =
        mark("ArrivalMarker", Primitive::Cylinder, {0.0f, 2.5f, 0.0f}, {1.2f, 5.0f, 1.2f}, green, dest);
    // Hidden at first, unlike the ring and the arrow, which show the destination from the start.
    arrived->setActive(false);
    mark("DestinationRing", Primitive::Cylinder, {0.0f, -1.45f, 0.0f}, {12.0f, 0.05f, 12.0f}, green, dest);
    mark("DestinationArrow", Primitive::Box, {0.0f, 3.5f, 0.0f}, {0.6f, 1.6f, 0.6f}, green, dest)
        ->addComponent<Rotate>();
    task->point2 = dest;
    // Confetti when the truck rolls in: the gate's first child bursts, and is gone a second later.
    GameObject* gate =
        volume("ArrivalGate", "Untagged", base(places.destination), {12.0f, 3.0f, 12.0f}, taskObject);
    gate->addComponent<Prticalon>();
    GameObject* confetti = GameObject::create("Confetti", gate);
    confetti->transform().setLocalPosition({0.0f, 2.0f, 0.0f});
    confetti->setActive(false);
    auto* burst = confetti->addComponent<ParticleEmitter>();
    // No steady stream: the 60 particles come out in one burst.
    burst->rate = 0.0f;
    burst->burst = 60;
    burst->speed = 9.0f;
    burst->spread = 50.0f;
    // As long as the confetti object stays, so the pieces have faded to an alpha of 0 by the time
    // it is gone.
    burst->lifetime = 1.0f;
    burst->startSize = 0.35f;
    burst->endSize = 0.2f;
    burst->acceleration = {0.0f, -9.0f, 0.0f};
    burst->startColor = {0.95f, 0.85f, 0.25f, 1.0f};
    burst->endColor = {0.95f, 0.35f, 0.55f, 0.0f};
    // The script sits on the confetti and is given that same object as the one to deal with.
    confetti->addComponent<disableWhenActive>()->particles = confetti;

    int n = 0;
    for (const Marker& m : places.checkpoints) {
        GameObject* cp = volume("CheckPoint" + std::to_string(++n), tags::kCheckPoint, base(m),
                                {12.0f, 4.0f, 12.0f}, taskObject, m.yaw);
        cp->addComponent<CheckPointScript>();
        // The volume is 4 high, so its centre is 2 above the base. A post 5 high, centred 0.5
        // above that, stands from the ground up to 5, and the banner hangs between the posts at
        // 4.8.
        mark("PostL", Primitive::Cylinder, {-5.5f, 0.5f, 0.0f}, {0.3f, 5.0f, 0.3f}, banner, cp);
        mark("PostR", Primitive::Cylinder, {5.5f, 0.5f, 0.0f}, {0.3f, 5.0f, 0.3f}, banner, cp);
        mark("Banner", Primitive::Box, {0.0f, 2.8f, 0.0f}, {11.0f, 0.6f, 0.1f}, banner, cp);
    }
    n = 0;
    for (const Marker& f : places.fails) {
        // The box gives the zone its size, so each marker in places.fails must carry one.
        const glm::vec3 size = *f.box;
        // A fail marker gives the centre of its box, while volume() expects the middle of the
        // floor. Taking off half the height here cancels what volume() adds: a zone 4 high with
        // its marker at y 10 gets a base of 8 and ends up centred at 10 again.
        GameObject* zone = volume("FailZone" + std::to_string(++n), tags::kFailed,
                                  base(f) - glm::vec3(0.0f, 0.5f * size.y, 0.0f), size, taskObject, f.yaw);
        // The plane is taken as 10 units across at scale 1, so a zone 20 wide needs a scale of 2.
        mark("Mud", Primitive::Plane, {0.0f, 0.06f, 0.0f}, {size.x / 10.0f, 1.0f, size.z / 10.0f}, mud, zone);
    }

    // The world's water the level names: cargo that falls in ends the level.
    n = 0;
    // Without terrain there is no water to watch. Each volume that bears a listed name gets its
    // own watcher, so two volumes of the same name give two, and the numbering runs on across the
    // names. Only the watcher hangs under the task; the water stays with the world.
    if (b.terrain)
        for (const std::string& name : level.water)
            for (WaterVolume* w : b.terrain->water())
                if (w->gameObject()->name() == name) {
                    GameObject* watch = GameObject::create("Water" + std::to_string(++n), taskObject);
                    watch->addComponent<waterSplash>()->water = w;
                }

    // The chest is optional, and a level without one gets neither the box nor its dialogue.
    if (places.chest) {
        GameObject* chest = volume("Chest", "Untagged", base(*places.chest), {3.0f, 2.0f, 3.0f}, taskObject);
        auto* script = chest->addComponent<Chast_box_script>();
        auto gold = tint("Gold", {0.95f, 0.78f, 0.20f, 1.0f});
        script->ChastBoxClose =
            mark("ChastBoxClose", Primitive::Box, {0.0f, -0.5f, 0.0f}, {1.2f, 0.9f, 0.8f}, wood, chest);
        GameObject* open =
            mark("ChastBoxOpen", Primitive::Box, {0.0f, -0.6f, 0.0f}, {1.2f, 0.7f, 0.8f}, gold, chest);
        // Coins spring out of the opened chest.
        auto* coinsOut = open->addComponent<ParticleEmitter>();
        coinsOut->rate = 0.0f;
        coinsOut->burst = 40;
        coinsOut->speed = 6.0f;
        coinsOut->spread = 35.0f;
        coinsOut->lifetime = 1.2f;
        coinsOut->startSize = 0.3f;
        coinsOut->endSize = 0.3f;
        coinsOut->acceleration = {0.0f, -9.0f, 0.0f};
        coinsOut->startColor = {1.0f, 0.85f, 0.2f, 1.0f};
        coinsOut->endColor = {1.0f, 0.75f, 0.1f, 0.2f};
        // Only the closed box shows at first. The coins belong to the open one, so they cannot
        // appear before it does.
        open->setActive(false);
        auto* sound = chest->addComponent<AudioSource>();
        sound->playOnAwake = false;
        script->audioSource = sound;
        script->audioClip = gameClip(clips::kSpeedTrap);
        // The chest's OK hides the medium banner this panel shows.
        GameObject* panelBox = ui::dialogueBesideBanner("ChastBoxPanal", nullptr, {520.0f, 260.0f});
        // Put on the backdrop, the parent of the dialogue box, because that is the object which is
        // shown and hidden as a whole.
        auto* bigBanner = panelBox->parent()->addComponent<ShowbigbannerGamePlay>();
        ui::label("ChestTitle", panelBox, at({0.5f, 1.0f}, {0.0f, -50.0f}, {460.0f, 50.0f}),
                  "Treasure chest!", 36.0f);
        ui::label("ChestText", panelBox, at({0.5f, 0.5f}, {0.0f, 0.0f}, {460.0f, 40.0f}), "+50 coins", 30.0f)
            ->color = ui::colors::bar;
        Button* ok =
            ui::button("OkbtnChast", panelBox, at({0.5f, 0.0f}, {0.0f, 50.0f}, {200.0f, 60.0f}), "OK");
        // OK has two handlers: this one takes the banner away, and the one bound after it lets the
        // chest script finish.
        ui::bind(ok, bigBanner, &ShowbigbannerGamePlay::HideBigBanner);
        ui::bind(ok, script, &Chast_box_script::OkbtnChast);
        GameObject* backdrop = panelBox->parent();
        // Hiding the backdrop hides the box and its button with it. The dialogue does not hang
        // under the task, so it needs this step of its own.
        backdrop->setActive(false);
        script->ChastBoxPanal = backdrop;
    }

    GameObject* toast = ui::panel("AdsPanal", taskObject, at({0.5f, 0.7f}, {0.0f, 0.0f}, {420.0f, 70.0f}),
                                  {0.10f, 0.45f, 0.20f, 0.9f});
    ui::label("AdsPanalText", toast, at({0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 60.0f}),
              "Cargo loaded! Now to the destination.", 24.0f);
    toast->addComponent<autoEnableFalse>();
    toast->addComponent<CallingAndFun>();
    // The message stays hidden until the task shows it through AdsPanal.
    toast->setActive(false);
    task->AdsPanal = toast;

    // The cargo: crates copied into the bed from this template when the pick-up is reported.
    GameObject* crate = GameObject::create("CrateTemplate");
    crate->setTag(tags::kDrop);
    // The same edge length as is passed to cargoPlaces below and used for the crates of the pile.
    // Change them together, or the loaded crates no longer fit the places worked out for them.
    crate->transform().setLocalScale(glm::vec3(0.7f));
    crate->addComponent<MeshRenderer>()->sharedMaterial = wood;
    crate->addComponent<BoxCollider>();
    crate->addComponent<Rigidbody>()->setMass(25.0f);
    // The template itself must neither be seen nor fall about in the scene, so it stays inactive
    // and only its copies are used.
    crate->setActive(false);
    auto* loader = GameObject::create("CargoLoader")->addComponent<CargoLoader>();
    loader->crateTemplate = crate;
    loader->count = level.cargo;
    // In the driven model's own bed.
    loader->places = b.chosenFit().cargoPlaces(6, 0.7f);
    auto* holder = GameObject::create("truckObjects")->addComponent<truckObjects>();
    holder->allObjects = {crate};
}

}  // namespace

// Adds one record per mission level, in the order of the content, so that CurrentLevel can serve
// as the index into gc.levels. Only the level being played gets a conversation and a task; the
// others are empty objects that keep the list complete.
void buildLevels(Build& b) {
    GameController& gc = *b.controller;
    GameObject* group = GameObject::create("Levels");
    gc.Levels = group;
    const std::vector<MissionLevel>& levels = b.content->levels;
    const int32_t current = SaveData::Instance().CurrentLevel;
    for (size_t i = 0; i < levels.size(); ++i) {
        const MissionLevel& l = levels[i];
        // In free driving no level counts as played, so all the records stay empty, whatever level
        // is saved.
        const bool full = !b.freeDriving && static_cast<int32_t>(i) == current;
        const std::string n = std::to_string(i + 1);
        Level_Data r;
        r.Objective = l.objective;
        r.coinReward = l.reward;
        r.isRewardBase = true;
        // The level being played has the plain name, so it can be found without knowing its
        // number; the third level, when not played, is "LevelObject3".
        GameObject* content = GameObject::create(full ? "LevelObject" : "LevelObject" + n, group);
        GameObject* task = GameObject::create(full ? "LevelTask" : "LevelTask" + n, group);
        // Switched off before they are filled, so nothing of the task shows while it is being put
        // together.
        content->setActive(false);
        task->setActive(false);
        // Every record gets the spawn of the level being played: the other levels' places belong to their
        // own worlds, resolved when they are played.
        GameObject* sp = GameObject::create(full ? "SpawnPoint" : "SpawnPoint" + n);
        // The modelled vehicles rest with their origin on the ground.
        sp->transform().setPosition(b.onGround(b.spawn, 0.05f));
        sp->transform().setEulerAngles({0.0f, b.spawnYaw, 0.0f});
        r.LevelObject = content;
        r.levelTask = task;
        r.SpawnPoint = sp;
        if (full) {
            buildConversation(content, l);
            buildTask(b, task, l);
        }
        // The record is copied into the list, so its fields must be complete by now; later changes
        // to r would not reach the controller.
        gc.levels.push_back(r);
    }
    // Counts all the mission levels. The playableLevels of the level panels is a separate setting
    // and is not consulted here.
    gc.playableLevels = static_cast<int32_t>(levels.size());
    gc.isTimerEnabled = !b.freeDriving;
    // Without a level there is no time to take, and the timer has just been turned off, so
    // LevelTime keeps its own value.
    if (b.level) gc.LevelTime = static_cast<float>(b.level->time);
}

}  // namespace br::gameplay
