// The screens of the gameplay scene: the call, the objective and timer, the touch controls for walking
// and driving, the enter-truck button, the fade, the result, pause and soft-failure panels.
#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

#include "ads/ad_placements.h"
#include "ads/ads_handler.h"
#include "ads/rewarded_ask.h"
#include "frontend/scenes.h"
#include "missions/game_controller.h"
#include "missions/map_line.h"
#include "missions/mission_glue.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "platform/character/foot_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/input.h"
#include "platform/ui/mini_map.h"
#include "platform/ui/motion.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/mobile_controller_setting.h"
#include "progress/save_data.h"
#include "scenes/drive_hud.h"
#include "scenes/gameplay_scene_parts.h"
#include "scenes/mini_map_hud.h"
#include "scenes/touch_controls.h"
#include "scenes/ui_helpers.h"

namespace br::gameplay {
namespace {

using ui::at;

constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.45f};
constexpr Color kGreen{0.20f, 0.65f, 0.30f, 0.95f};
constexpr Color kRed{0.80f, 0.22f, 0.20f, 0.95f};

/// Speed readout and engine sound of the driven vehicle; Escape pauses. The driving readouts show only
/// once the player sits in the truck: on foot they would read a parked engine.
class MissionHud : public Component {
  public:
    // These handles are wired by buildScreens. update() resolves each one every frame and skips
    // its readout when get() gives null, so a missing label or panel costs only that one readout.
    Handle<Text> speedText;
    Handle<GameObject> driveReadouts;
    Handle<TruckEntry> entry;
    // Upper bound for the engine speed handed to the sound, in revolutions per minute.
    // buildScreens leaves it at this default.
    float maxEngineRpm = 6000.0f;

    // The steps run from least to most dependent: Escape needs only the controller, the readouts'
    // visibility needs the truck entry, and speed and sound need a car controller. Keep the early
    // return for a missing car below the first two, or pausing would stop working in a scene
    // without one.
    void update() override {
        // Escape is ignored while the time scale is zero, so pressing it again in a stopped game
        // does not call gamePause() a second time, and it is ignored once the level has ended, so
        // the pause menu cannot open over a result.
        if (Input::getKeyDown(KeyCode::Escape))
            if (GameController* gc = GameController::instance())
                if (Time::timeScale() > 0.0f && !gc->levelEnded()) clickPause(*gc);
        if (GameObject* readouts = driveReadouts.get()) {
            const TruckEntry* e = entry.get();
            // A missing entry counts as not driving, so the readouts stay hidden. setActive() is
            // then called only when the state differs, not every frame.
            const bool driving = e && e->inTruck();
            if (readouts->activeSelf() != driving) readouts->setActive(driving);
        }
        CarController* c = sceneCarController();
        if (!c) return;
        // Metres per second to km/h, with the sign dropped so that reversing reads as a positive
        // speed: -5 m/s shows as 18 km/h, 12.5 m/s as 45 km/h.
        const float kmh = std::abs(c->forwardSpeed()) * 3.6f;
        // lround() has no defined result for NaN or infinity, so a speed that is not finite is
        // shown as 0. The literal is 0L to give both branches the type long.
        if (Text* t = speedText.get())
            t->setText(std::to_string(std::isfinite(kmh) ? std::lround(kmh) : 0L) + " km/h");
        if (auto* e = c->getComponent<EngineSound>()) {
            // carRpm() is scaled by a thousand here and its sign dropped, so a reading of -2.5
            // becomes 2500 rpm.
            const float rpm = std::abs(c->carRpm()) * 1000.0f;
            // The sound's own idle speed is the lower bound. A negative or non-finite setting
            // becomes 0, because it goes on to serve as a limit for std::clamp.
            const float idle = std::isfinite(e->idleRpm) ? std::max(0.0f, e->idleRpm) : 0.0f;
            // std::clamp requires the low bound not to exceed the high one, hence the inner max:
            // with idle at 800 the range is 800 to 6000, and with idle at 7000 both bounds become
            // 7000. An engine speed that is not finite falls back to idle.
            e->engineRpm = std::isfinite(rpm) ? std::clamp(rpm, idle, std::max(idle, maxEngineRpm)) : idle;
        }
    }

  private:
    static void clickPause(GameController& gc) { gc.gamePause(); }
};

// Builds the driving controls under `controls` and passes the horn button back through `horn`,
// which HornControl needs later. `input` is null when there is no vehicle or it carries no
// CarInput.
void buildCarControls(GameObject* controls, CarInput* input, GameObject*& horn) {
    horn = buildTouchControls(controls, input, /*horn=*/true).horn;
}

/// A dialogue box with a title; returns the box. `B`: a banner placement on the panel, which then
/// stands right of the medium banner.
template <class B = void>
GameObject* resultBox(const char* name, GameObject* parent, glm::vec2 size, const char* title,
                      Color titleColor) {
    GameObject* box = nullptr;
    // The test must be `if constexpr`: with the default B = void the other branch would ask for
    // addComponent<void>(), and only a discarded branch is left uninstantiated.
    if constexpr (std::is_void_v<B>) {
        box = ui::dialogue(name, parent, size);
    } else {
        box = ui::dialogueBesideBanner(name, parent, size);
        // The banner component goes on the box's parent, the same object that is switched on and
        // off to open and close the panel, not on the returned box.
        box->parent()->addComponent<B>();
    }
    // Opaque: through a panel that lets even 3 % through, the truck behind shows as a dark square.
    box->getComponent<Image>()->color.a = 1.0f;
    // Only the parent is hidden; the box keeps its own active flag. Callers therefore fill the
    // returned box but hand box->parent() to whoever opens the panel.
    box->parent()->setActive(false);
    ui::label("Title", box, at({0.5f, 1.0f}, {0.0f, -50.0f}, {size.x - 40.0f, 60.0f}), title, 44.0f)->color =
        titleColor;
    return box;
}

// Builds a text strip that starts hidden. Unlike resultBox, it returns the very object to
// activate, with no backdrop around it.
GameObject* banner(const char* name, GameObject* parent, const char* text, Color color) {
    GameObject* g = ui::panel(name, parent, at({0.5f, 0.6f}, {0.0f, 0.0f}, {640.0f, 110.0f}), color);
    ui::label("Text", g, at({0.5f, 0.5f}, {0.0f, 0.0f}, {620.0f, 100.0f}), text, 56.0f);
    g->setActive(false);
    return g;
}

/// Keeps the minimap on whoever the player is (on foot, then the truck) and on the route line.
class MissionMap : public Component {
  public:
    Handle<MiniMap> map;
    Handle<TruckEntry> entry;
    Handle<GameObject> truck, character;

    void update() override {
        MiniMap* m = map.get();
        if (!m) return;
        const TruckEntry* e = entry.get();
        // Chosen anew every frame, so the map changes over by itself when the player gets in.
        // Without an entry it stays on the character.
        m->player = e && e->inTruck() ? truck : character;
        const MapLine* line = MapLine::instance();
        // The line is looked up each frame instead of being stored, so the map follows a replaced
        // line and drops its route when there is none.
        m->route = line ? line->getComponent<LineRenderer>() : nullptr;
    }
};

// Needs b.entry to be set already, since the map feed copies it; buildScreens therefore calls this
// after creating the TruckEntry. `truck` may be null when the controller has no vehicles.
void buildMap(Build& b, GameObject* hud, GameObject* truck) {
    // Under the objective, or under the fuel gauge in free driving.
    MiniMap* map = buildMiniMap(hud, b.freeDriving ? 80.0f : 142.0f, miniMapOf(b.terrain));
    // The lambda captures nothing and finds the current line on each call, so it holds no pointer
    // that could go stale. No line, or a line without a target, gives an empty goal.
    map->goal = [] {
        const MapLine* line = MapLine::instance();
        const GameObject* goal = line ? line->target.get() : nullptr;
        return goal ? std::optional<glm::vec3>(goal->transform().position()) : std::nullopt;
    };
    auto* feed = GameObject::create("MissionMap")->addComponent<MissionMap>();
    feed->map = map;
    feed->entry = b.entry;
    feed->truck = truck;
    feed->character = b.character;
    // Gives the map a player before MissionMap's first update, which then takes over the choice.
    map->player = b.freeDriving ? truck : b.character;
}

}  // namespace

// The controller, the manager and the character are dereferenced without a check, so they must be
// in `b` before this runs. The truck volume, character camera, terrain and route are also read
// from `b`, while b.entry and b.autopilot are filled in here for later use. Most widgets are built
// first and then stored in the controller, the level manager or the truck entry, which show and
// hide them during play.
void buildScreens(Build& b) {
    GameController& gc = *b.controller;
    levelManager& lm = *b.manager;
    GameObject* hud = ui::fullWidget("HUD", nullptr);

    // Objective (top left) and timer (top right, beside the pause button): the top centre is the small
    // banner's.
    GameObject* objective =
        ui::panel("ObjectivePanel", hud, at({0.0f, 1.0f}, {165.0f, -72.0f}, {290.0f, 116.0f}), kShade);
    ui::label("ObjectiveTitle", objective, at({0.5f, 1.0f}, {0.0f, -16.0f}, {270.0f, 26.0f}), "OBJECTIVE",
              18.0f)
        ->color = ui::colors::accent;
    Text* objText =
        ui::label("Mode2AllLevelsObjective", objective, at({0.5f, 0.5f}, {0.0f, -12.0f}, {274.0f, 84.0f}),
                  b.level ? b.level->objective : "", 17.0f);
    objective->setActive(false);
    gc.ObjectivePanel = objective;
    gc.Mode2AllLevelsObjective = objText;
    GameObject* timerPanel =
        ui::panel("TimerPanel", hud, at({1.0f, 1.0f}, {-235.0f, -40.0f}, {160.0f, 56.0f}), kShade);
    gc.Game_Elements.Timer =
        ui::icon("Timer", timerPanel, at({0.0f, 0.5f}, {22.0f, 0.0f}, {28.0f, 28.0f}), "timer")->gameObject();
    gc.Game_Elements.Timer_txt =
        ui::label("Timer_txt", timerPanel, at({0.5f, 0.5f}, {16.0f, 0.0f}, {116.0f, 50.0f}), "", 32.0f);
    Button* pause =
        ui::iconButton("gamePause", hud, at({1.0f, 1.0f}, {-80.0f, -40.0f}, {120.0f, 56.0f}), "", "pause");
    ui::bind(pause, &gc, &GameController::gamePause);
    // The driving readouts: speed here, gear and engine speed beside it below.
    GameObject* readouts = ui::fullWidget("DriveReadouts", hud);
    readouts->setActive(false);
    GameObject* speedPanel = ui::panel(
        "SpeedPanel", readouts, at({0.5f, 0.0f}, {0.0f, 40.0f + kBannerClearance}, {200.0f, 56.0f}), kShade);
    // The component sits on the HUD and not on the readouts, so the object it switches off is
    // never its own.
    auto* hudLogic = hud->addComponent<MissionHud>();
    hudLogic->driveReadouts = readouts;
    hudLogic->speedText =
        ui::label("SpeedText", speedPanel, at({0.5f, 0.5f}, {0.0f, 0.0f}, {190.0f, 50.0f}), "0 km/h", 32.0f);

    // Touch controls: walking while on foot, driving in the truck.
    GameObject* touch = ui::fullWidget("touchControlsCanvas", hud);
    gc.touchControlsCanvas = touch;
    GameObject* walking = ui::fullWidget("ThirdPersonControls", touch);
    const WalkStick stick = buildWalkStick(walking);
    gc.characterController = walking;
    // The stick's two parts are created by the touch screen code and handed to the walking
    // controller here; a character without a FootController simply gets no stick.
    if (auto* walk = b.character->getComponent<FootController>()) {
        walk->stick = stick.base;
        walk->stickThumb = stick.thumb;
    }
    GameObject* driving = ui::fullWidget("CarControls", touch);
    gc.carController = driving;
    GameObject* chosen = nullptr;
    const int32_t index = SaveData::Instance().finalPlayer();
    // Picks the saved vehicle, falling back to the first for an index out of range: with seven
    // vehicles, 3 picks the fourth, while -1 and 9 both pick the first. The sign is tested before
    // the cast because -1 as a size_t would be a huge number. With an empty list `chosen` stays
    // null, and the code below passes that null on.
    if (!gc.players.empty())
        chosen = gc.players[index >= 0 && static_cast<size_t>(index) < gc.players.size()
                                ? static_cast<size_t>(index)
                                : 0]
                     .get();
    GameObject* hornButton = nullptr;
    buildCarControls(driving, chosen ? chosen->getComponent<CarInput>() : nullptr, hornButton);
    // Gear, engine speed and the reverse marker beside the speed readout.
    buildDriveHud(readouts, chosen ? chosen->getComponent<CarController>() : nullptr);
    hud->addComponent<HornControl>()->button = hornButton;

    // Getting into the truck.
    auto* entry = GameObject::create("TruckEntry")->addComponent<TruckEntry>();
    // Stored before buildMap() runs further down, because the minimap feed takes its entry from
    // `b`.
    b.entry = entry;
    hudLogic->entry = entry;
    entry->character = b.character;
    entry->characterControls = walking;
    entry->characterCamera = b.characterCamera;
    entry->carControls = driving;
    entry->truckVolume = b.truckVolume;
    Button* enter = ui::button("enterTruckBtn", hud, at({1.0f, 0.5f}, {-120.0f, 40.0f}, {200.0f, 90.0f}),
                               "GET IN", {}, kGreen);
    // One press does two things: the entry puts the player in the truck and the level manager
    // starts the level. Both listeners have to stay on this button.
    ui::bind(enter, entry, &TruckEntry::enterTruck);
    ui::bind(enter, &lm, &levelManager::startLevel);
    enter->gameObject()->setActive(false);
    // The controller and the entry share this one button, as the level manager and the entry share
    // the hint below, so either holder can change its visibility.
    gc.enterTruckBtn = enter->gameObject();
    entry->enterButton = enter->gameObject();
    GameObject* hint =
        ui::panel("goToTheTruck", hud, at({0.5f, 1.0f}, {0.0f, -140.0f}, {520.0f, 50.0f}), kShade);
    ui::label("HintText", hint, at({0.5f, 0.5f}, {0.0f, 0.0f}, {500.0f, 44.0f}),
              "Walk to the truck and get in", 26.0f);
    hint->setActive(false);
    lm.goToTheTruck = hint;
    entry->goToTheTruck = hint;
    buildMap(b, hud, chosen);

    // The call: the first panel accepts through the level manager, the second (after a decline) through
    // the controller, which reloads the level straight into the call.
    GameObject* call = ui::panel("phoneCallPanel", hud, at({1.0f, 0.5f}, {-250.0f, 20.0f}, {420.0f, 300.0f}),
                                 {0.08f, 0.10f, 0.14f, 0.95f});
    ui::label("CallTitle", call, at({0.5f, 1.0f}, {0.0f, -50.0f}, {380.0f, 50.0f}), "Incoming call", 38.0f);
    ui::label("CallWho", call, at({0.5f, 0.5f}, {0.0f, 20.0f}, {380.0f, 40.0f}), "Work", 28.0f)->color =
        ui::colors::accent;
    // Accept has no closing action of its own, unlike Decline beside it; the level manager holds
    // the panel as phoneCallPanel and handles the press in acceptCall().
    ui::bind(ui::button("acceptCall", call, at({0.5f, 0.0f}, {-95.0f, 60.0f}, {170.0f, 70.0f}), "Accept", {},
                        kGreen),
             &lm, &levelManager::acceptCall);
    Button* decline = ui::button("DeclineCall", call, at({0.5f, 0.0f}, {95.0f, 60.0f}, {170.0f, 70.0f}),
                                 "Decline", ui::closes(call), kRed);
    ui::bind(decline, &gc, &GameController::DeclineCall);
    call->setActive(false);
    lm.phoneCallPanel = call;
    GameObject* again = ui::panel("PhoneCall", hud, at({1.0f, 0.5f}, {-250.0f, 20.0f}, {420.0f, 300.0f}),
                                  {0.08f, 0.10f, 0.14f, 0.95f});
    ui::label("CallTitle", again, at({0.5f, 1.0f}, {0.0f, -50.0f}, {380.0f, 50.0f}), "Calling again...",
              38.0f);
    ui::label("CallWho", again, at({0.5f, 0.5f}, {0.0f, 20.0f}, {380.0f, 40.0f}), "Work", 28.0f)->color =
        ui::colors::accent;
    // Here both buttons close the panel themselves before or after the controller's method runs,
    // so neither depends on the controller to hide it.
    ui::bind(ui::button("AccecpCall", again, at({0.5f, 0.0f}, {-95.0f, 60.0f}, {170.0f, 70.0f}), "Accept",
                        ui::closes(again), kGreen),
             &gc, &GameController::AccecpCall);
    ui::bind(ui::button("DeclineCall", again, at({0.5f, 0.0f}, {95.0f, 60.0f}, {170.0f, 70.0f}), "Decline",
                        ui::closes(again), kRed),
             &gc, &GameController::DeclineCall);
    again->setActive(false);
    gc.PhoneCall = again;

    // Free driving: the fuel bar instead of the level's panels.
    GameObject* freeHud =
        ui::panel("freeModeStart", hud, at({0.0f, 1.0f}, {170.0f, -40.0f}, {300.0f, 56.0f}), kShade);
    ui::icon("FuelIcon", freeHud, at({0.0f, 0.5f}, {28.0f, 0.0f}, {32.0f, 32.0f}), "fuel");
    ui::label("FreeTitle", freeHud, at({0.0f, 0.5f}, {82.0f, 0.0f}, {70.0f, 40.0f}), "FUEL", 22.0f);
    GameObject* track =
        ui::panel("FuelTrack", freeHud, at({1.0f, 0.5f}, {-85.0f, 0.0f}, {150.0f, 20.0f}), ui::colors::idle);
    auto* fuelBar = ui::fullPanel("fuelBar", track, ui::colors::bar)->getComponent<Image>();
    fuelBar->filled = true;
    auto* fuel = freeHud->addComponent<freeMode>();
    fuel->fuelBar = fuelBar;
    fuel->fuel = true;
    freeHud->setActive(false);
    gc.freeModeStart = freeHud;
    // The objects that free driving switches off. gc.Levels is read at this moment, so it must be
    // assigned before buildScreens runs; a later change would not reach this list.
    gc.freeMode = {timerPanel, gc.Levels};
    if (b.freeDriving) {
        // Modes 3 and 4 drive freely too, whatever "Mode" says.
        for (const Handle<GameObject>& g : gc.freeMode) g->setActive(false);
        freeHud->setActive(true);
        GameObject::create("FreeDriveStart")->addComponent<FreeDriveStart>()->entry = entry;
    }

    // The fade of the pick-up and the destination.
    GameObject* fade = ui::fullWidget("fadeInOut", hud);
    auto* fader = fade->addComponent<fadeInOut>();
    fader->fadeIn = ui::fullPanel("fadeIn", fade, {0.0f, 0.0f, 0.0f, 0.85f});
    fader->fadeOut = ui::fullPanel("fadeOut", fade, {0.0f, 0.0f, 0.0f, 0.35f});
    // Both layers and their root start hidden, so showing the fade takes the root as well as one
    // of the layers.
    fader->fadeIn->setActive(false);
    fader->fadeOut->setActive(false);
    fade->setActive(false);
    gc.fadeInOut = fade;

    // Result banners and panels.
    Game_Dialogues& d = gc.Game_Elements;
    d.levelCompleteText = banner("levelCompleteText", hud, "LEVEL COMPLETE", {0.10f, 0.45f, 0.20f, 0.9f});
    d.levelFailedText = banner("levelFailedText", hud, "LEVEL FAILED", {0.55f, 0.12f, 0.10f, 0.9f});
    GameObject* done = resultBox<ShowbigbannerGamePlay>("LevelComplete", hud, {640.0f, 420.0f},
                                                        "Level complete!", ui::colors::chosen);
    GameObject* coins =
        ui::widget("gameCompleteRewardCoinsObj", done, at({0.5f, 0.5f}, {0.0f, 60.0f}, {400.0f, 60.0f}));
    ui::label("RewardCaption", coins, at({0.0f, 0.5f}, {100.0f, 0.0f}, {200.0f, 50.0f}), "Reward", 30.0f);
    d.levelCompleteReward = ui::label("levelCompleteReward", coins,
                                      at({1.0f, 0.5f}, {-100.0f, 0.0f}, {200.0f, 50.0f}), "0", 40.0f);
    d.levelCompleteReward->color = ui::colors::bar;
    // The reward counts up from 0 when the panel opens, under stars that pop in one by one.
    d.levelCompleteReward->gameObject()->addComponent<CountUp>()->fromZeroOnEnable = true;
    ui::starRow("Stars", done, at({0.5f, 1.0f}, {0.0f, -100.0f}, {150.0f, 40.0f}));
    d.gameCompleteRewardCoinsObj = coins;
    Button* twice = ui::iconButton("doubleTheReward", done, at({0.5f, 0.5f}, {0.0f, -20.0f}, {360.0f, 64.0f}),
                                   "Double the reward", "video", {}, ui::colors::accent);
    // The listener keeps a Handle and not a raw pointer, and resolves it at the press, so a
    // controller that is gone by then makes the press do nothing.
    twice->addListener([h = Handle<GameController>(&gc)] {
        // The reward doubles only when the video pays out; without an ad manager the button does nothing.
        if (AdsHandler* ads = findAdsHandler())
            if (GameController* c = h.get())
                askForRewardedAd(*ads, AdsHandler::callback(c, &GameController::doubleTheReward));
    });
    d.doubleRewardBtn = twice->gameObject();
    ui::bind(ui::iconButton("NextBtn", done, at({0.5f, 0.0f}, {190.0f, 60.0f}, {180.0f, 70.0f}), "Next",
                            "arrow", {}, kGreen),
             &gc, &GameController::NextBtn);
    ui::bind(ui::iconButton("restart", done, at({0.5f, 0.0f}, {0.0f, 60.0f}, {180.0f, 70.0f}), "Restart",
                            "restart"),
             &gc, &GameController::restart);
    ui::bind(
        ui::iconButton("mainMenu", done, at({0.5f, 0.0f}, {-190.0f, 60.0f}, {180.0f, 70.0f}), "Menu", "home"),
        &gc, &GameController::mainMenu);
    // The backdrop is handed over, not the box: resultBox hid the backdrop, and activating a child
    // of a hidden parent would show nothing.
    d.LevelComplete = done->parent();
    GameObject* failed = resultBox<ShowbigbannerGamePlay>("LevelFailed", hud, {560.0f, 300.0f},
                                                          "Level failed", {0.95f, 0.35f, 0.30f, 1.0f});
    ui::bind(ui::iconButton("restart", failed, at({0.5f, 0.0f}, {-100.0f, 60.0f}, {180.0f, 70.0f}), "Restart",
                            "restart", {}, kGreen),
             &gc, &GameController::restart);
    ui::bind(ui::iconButton("mainMenu", failed, at({0.5f, 0.0f}, {100.0f, 60.0f}, {180.0f, 70.0f}), "Menu",
                            "home"),
             &gc, &GameController::mainMenu);
    d.LevelFailed = failed->parent();
    // The level's interstitial: loaded as the scene starts, shown as the player leaves a result.
    auto* interstitial = hud->addComponent<ShowIntersialad>();
    interstitial->isMode = true;  // small banner 1 stays as the loading screen left it
    // Runs after both panels have their buttons, since it binds only those it finds. The `true`
    // includes inactive objects, which is needed because resultBox has already hidden the panels.
    // The reward button is left out: it plays a rewarded video and does not leave the result. The
    // pause menu is not in the list, so its buttons get no interstitial here.
    for (GameObject* box : {done, failed})
        for (Button* leave : box->getComponentsInChildren<Button>(true))
            if (leave != twice) ui::bind(leave, interstitial, &ShowIntersialad::ShowInterstitial);

    GameObject* paused =
        resultBox<ShowingBigBanner>("PauseMenu", hud, {520.0f, 420.0f}, "Paused", Color::white());
    ui::bind(ui::iconButton("resume", paused, at({0.5f, 0.5f}, {0.0f, 60.0f}, {300.0f, 64.0f}), "Resume",
                            "play", {}, kGreen),
             &gc, &GameController::resume);
    ui::bind(ui::iconButton("restart", paused, at({0.5f, 0.5f}, {0.0f, -14.0f}, {300.0f, 64.0f}), "Restart",
                            "restart"),
             &gc, &GameController::restart);
    ui::bind(ui::iconButton("mainMenu", paused, at({0.5f, 0.5f}, {0.0f, -88.0f}, {300.0f, 64.0f}),
                            "Main menu", "home"),
             &gc, &GameController::mainMenu);
    // The autopilot lives on its own object outside the HUD. It gets a route only when there is a
    // level; in free driving its route keeps its default. The button that calls it sits in the
    // pause menu.
    auto* autopilot = GameObject::create("Autopilot")->addComponent<MissionAutopilot>();
    b.autopilot = autopilot;
    autopilot->vehicle = chosen;
    autopilot->entry = entry;
    if (b.level) autopilot->route = b.route;
    ui::bind(ui::button("autoDrive", paused, at({0.5f, 0.0f}, {0.0f, 50.0f}, {300.0f, 56.0f}), "Autopilot",
                        {}, ui::colors::idle),
             autopilot, &MissionAutopilot::autoDrive);
    d.PauseMenu = paused->parent();

    // No template argument, so this panel takes the plain dialogue branch of resultBox and carries
    // no banner.
    GameObject* soft =
        resultBox("FakeFailedPanel", hud, {560.0f, 300.0f}, "Off the road!", ui::colors::accent);
    // Both buttons close this backdrop, the same object the controller receives as
    // FakeFailedPanel. Closing the inner box instead would leave the backdrop up, and the box
    // would still be hidden the next time the panel opened.
    GameObject* softBackdrop = soft->parent();
    ui::bind(ui::button("reSpwanPlayerBtn", soft, at({0.5f, 0.0f}, {-130.0f, 60.0f}, {240.0f, 70.0f}),
                        "Back to checkpoint", ui::closes(softBackdrop), kGreen),
             &gc, &GameController::reSpwanPlayerBtn);
    ui::bind(ui::button("reSpwanPlayerBtn1", soft, at({0.5f, 0.0f}, {130.0f, 60.0f}, {240.0f, 70.0f}),
                        "Keep heading", ui::closes(softBackdrop)),
             &gc, &GameController::reSpwanPlayerBtn1);
    gc.FakeFailedPanel = softBackdrop;

    // Last, so they cover everything.
    d.LoadingScreen = ui::loadingScreen("LoadingScreen", hud, std::string(sceneName(Scenes::Gameplay)));
    // A second loading screen, because each one is built for a fixed scene name: the one above for
    // Gameplay, this one for the main menu.
    gc.LoadingBAckMainMenu =
        ui::loadingScreen("LoadingBAckMainMenu", hud, std::string(sceneName(Scenes::MainMenu)));
}

}  // namespace br::gameplay
