#include "scenes/racing_scene_hud.h"

#include <algorithm>

#include "ads/ad_placements.h"
#include "frontend/scenes.h"
#include "platform/core/game_object.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_statistics.h"
#include "platform/ui/mini_map.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/car_reset.h"
#include "race/game_manager_race.h"
#include "race/race_guide.h"
#include "race/race_hud.h"
#include "scenes/drive_hud.h"
#include "scenes/mini_map_hud.h"
#include "scenes/touch_controls.h"
#include "scenes/ui_helpers.h"

namespace br {
namespace {

using ui::at;
using ui::centred;

constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.45f};

Text* readout(const char* panelName, const char* name, GameObject* parent, const ui::Place& place,
              const char* text, float size) {
    GameObject* p = ui::panel(panelName, parent, place, kShade);
    auto* t = ui::fullWidget(name, p)->addComponent<Text>();
    t->setText(text);
    t->fontSize = size;
    return t;
}

// Puts an icon at the left of a readout's panel and its text beside it.
Text* withIcon(Text* t, const char* icon) {
    GameObject* panel = t->gameObject()->parent();
    const glm::vec2 size = panel->getComponent<RectLayout>()->size;
    const float side = std::min(size.y * 0.7f, 40.0f), pad = 8.0f;
    ui::icon("Icon", panel, centred({-size.x * 0.5f + pad + side * 0.5f, 0.0f}, {side, side}), icon);
    auto* l = t->gameObject()->getComponent<RectLayout>();
    l->stretch = false;
    l->offset = {(pad + side) * 0.5f, 0.0f};
    l->size = {size.x - pad * 2.0f - side, size.y};
    return t;
}

/// A result panel: a dimmed screen with the medium banner and a box holding a title, a line under it and two
/// buttons.
GameObject* resultPanel(const char* name, GameObject* hud, gameManagerRace& manager, const std::string& title,
                        const std::string& line, const char* nextCaption, const char* nextIcon,
                        Color titleColor, Text** lineText = nullptr) {
    // The medium banner stands at the bottom left while a result is up; the box keeps right of it.
    GameObject* box = ui::dialogueBesideBanner(name, hud, {560.0f, 330.0f});
    box->parent()->addComponent<ShowbigbannerGamePlay>();
    Text* t = ui::label("Title", box, at({0.5f, 1.0f}, {0.0f, -60.0f}, {500.0f, 70.0f}), title, 52.0f);
    t->color = titleColor;
    Text* l = ui::label("Line", box, centred({0.0f, 20.0f}, {500.0f, 50.0f}), line, 28.0f);
    if (lineText) *lineText = l;
    ui::bind(ui::iconButton("NextBtn", box, at({0.5f, 0.0f}, {-130.0f, 70.0f}, {220.0f, 70.0f}), nextCaption,
                            nextIcon, {}, ui::colors::chosen),
             &manager, &gameManagerRace::NextBtn);
    ui::bind(ui::iconButton("BackLevelSelection", box, at({0.5f, 0.0f}, {130.0f, 70.0f}, {220.0f, 70.0f}),
                            "Levels", "home"),
             &manager, &gameManagerRace::BackLevelSelection);
    GameObject* panel = box->parent();
    panel->setActive(false);
    return panel;
}

}  // namespace

GameObject* buildRaceHud(RaceHud& hud, gameManagerRace& manager, const RaceHudDesc& desc) {
    GameObject* root = ui::fullWidget("HUD", nullptr);

    hud.positionText = withIcon(readout("PositionPanel", "PositionText", root,
                                        at({0.0f, 1.0f}, {110.0f, -55.0f}, {180.0f, 90.0f}), "1/1", 56.0f),
                                "trophy");
    hud.lapText = readout("LapPanel", "LapText", root, at({0.0f, 1.0f}, {110.0f, -130.0f}, {180.0f, 44.0f}),
                          "Lap 1/1", 24.0f);
    hud.checkpointText =
        readout("CheckpointPanel", "CheckpointText", root,
                at({0.0f, 1.0f}, {110.0f, -180.0f}, {180.0f, 44.0f}), "Checkpoint 0/0", 20.0f);
    // The top and bottom of the centre are the small banners': the title stands below the top one, the
    // time in the right-hand column.
    readout("TitlePanel", "LevelText", root,
            at({0.5f, 1.0f}, {0.0f, -35.0f - kBannerClearance}, {460.0f, 46.0f}), desc.title.c_str(), 24.0f);
    hud.timeText = withIcon(readout("TimePanel", "TimeText", root,
                                    at({1.0f, 1.0f}, {-110.0f, -150.0f}, {180.0f, 46.0f}), "0:00.0", 26.0f),
                            "timer");
    ui::bind(
        ui::iconButton("MenuBtn", root, at({1.0f, 1.0f}, {-110.0f, -35.0f}, {180.0f, 50.0f}), "Menu", "home"),
        &manager, &gameManagerRace::BackLevelSelection);

    // The kit's volume control: stored as the master volume, applied at once.
    GameObject* volume =
        ui::panel("VolumePanel", root, at({1.0f, 1.0f}, {-170.0f, -95.0f}, {300.0f, 44.0f}), kShade);
    ui::label("VolumeLabel", volume, at({0.0f, 0.5f}, {45.0f, 0.0f}, {80.0f, 40.0f}), "Vol", 20.0f);
    auto* slider = ui::widget("VolumeSlider", volume, at({0.0f, 0.5f}, {180.0f, 0.0f}, {190.0f, 26.0f}))
                       ->addComponent<Slider>();
    slider->setValueWithoutNotify(desc.volume);
    slider->onValueChanged.add(&hud, &RaceHud::VolumeChanged);

    // Back at the last checkpoint passed, facing on (R does the same).
    CarController* car = hud.playerCar.get();
    if (CarReset* reset = car ? car->getComponent<CarReset>() : nullptr)
        ui::bind(ui::iconButton("ResetBtn", root, at({1.0f, 1.0f}, {-110.0f, -205.0f}, {180.0f, 50.0f}),
                                "Reset", "restart"),
                 reset, &CarReset::ResetBtn);
    if (desc.guide) {
        GameObject* warning = ui::panel("WrongWay", root, at({0.5f, 1.0f}, {0.0f, -225.0f}, {420.0f, 70.0f}),
                                        {0.80f, 0.12f, 0.10f, 0.85f});
        ui::label("WrongWayText", warning, centred({0.0f, 0.0f}, {400.0f, 64.0f}), "WRONG WAY", 44.0f);
        warning->setActive(false);
        desc.guide->wrongWay = warning;

        // Under the position, lap and checkpoint readouts.
        MiniMap* map = buildMiniMap(root, 212.0f, desc.map);
        if (car) map->player = car->gameObject();
        map->route = desc.guide->line;
        map->goal = [g = Handle<RaceGuide>(desc.guide)] {
            const RaceGuide* live = g.get();
            return live ? live->nextCheckpoint() : std::nullopt;
        };
        if (const RaceManager* race = hud.race.get())
            for (const auto& r : race->racers)
                if (RaceStatistics* s = r.get(); s && !s->isPlayer) map->others.emplace_back(s->gameObject());
    }

    hud.speedText =
        readout("SpeedPanel", "SpeedText", root,
                at({0.5f, 0.0f}, {0.0f, 60.0f + kBannerClearance}, {220.0f, 80.0f}), "0 km/h", 40.0f);
    // Gear and engine speed beside the speed, and the pedals and steering for a touch screen, as in the
    // other driving scenes.
    buildDriveHud(root, car);
    buildTouchControls(ui::fullWidget("MobileControls", root), car ? car->getComponent<CarInput>() : nullptr);
    hud.countdownText =
        ui::label("CountdownText", root, centred({0.0f, 80.0f}, {400.0f, 200.0f}), "", 160.0f);
    hud.countdownText->color = ui::colors::bar;
    hud.countdownText->gameObject()->setActive(false);

    // The camera-view button goes in here (kRaceViewButton), under the result panels built next.
    ui::fullWidget("ViewSlot", root);

    // The completion banner comes a second before the panel.
    GameObject* banner = ui::panel("CompleteText", root, at({0.5f, 1.0f}, {0.0f, -160.0f}, {620.0f, 90.0f}),
                                   {0.10f, 0.45f, 0.15f, 0.85f});
    ui::label("Caption", banner, centred({0.0f, 0.0f}, {600.0f, 80.0f}), "FIRST PLACE!", 52.0f);
    banner->setActive(false);
    manager.CompleteText = banner;
    manager.CompletePanal =
        resultPanel("CompletePanal", root, manager, "RACE WON",
                    "Reward: " + std::to_string(desc.reward) + " coins", "Next", "arrow", ui::colors::bar);
    Text* placeLine = nullptr;
    manager.FailedPanal = resultPanel("FailedPanal", root, manager, "RACE LOST", "Finish first to move on",
                                      "Retry", "restart", {0.95f, 0.35f, 0.3f, 1.0f}, &placeLine);
    hud.failedText = placeLine;
    // The level's interstitial: loaded as the scene starts, shown as the player leaves a result.
    auto* interstitial = root->addComponent<ShowIntersialad>();
    interstitial->isMode = true;  // small banner 1 stays as the loading screen left it
    for (GameObject* panel : {manager.CompletePanal.get(), manager.FailedPanal.get()})
        for (Button* leave : panel->getComponentsInChildren<Button>(true))
            ui::bind(leave, interstitial, &ShowIntersialad::ShowInterstitial);

    // Last, so they draw over everything.
    manager.LoadingBackGamePlay = ui::loadingScreen("LoadingBackGamePlay", root, std::string(kRacingScene));
    manager.LoadingBackModeSeletion =
        ui::loadingScreen("LoadingBackModeSeletion", root, std::string(sceneName(Scenes::LevelSelection)));
    return root;
}

}  // namespace br
