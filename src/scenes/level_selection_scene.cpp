#include "scenes/level_selection_scene.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "ads/ad_placements.h"
#include "ads/ads_handler.h"
#include "ads/rewarded_ask.h"
#include "frontend/level_selection.h"
#include "frontend/scenes.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/render/world_pictures.h"
#include "progress/keys.h"
#include "progress/prefs.h"
#include "scenes/game_content.h"
#include "scenes/mission_content.h"
#include "scenes/race_content.h"
#include "scenes/ui_helpers.h"
#include "scenes/world_content.h"

namespace br {
namespace {

constexpr int kColumns = 5;
constexpr glm::vec2 kLevelButton{150.0f, 110.0f};
constexpr float kGap = 20.0f;
// Between the banners' bands (and under the title) three rows fit: a long list takes more columns.
constexpr int kMaxRows = 3;

int columnsFor(int count) { return std::max(kColumns, (count + kMaxRows - 1) / kMaxRows); }

// A level button named by its number: child 0 the open marker, child 1 the caption, child 2 the lock
// icon, as the screen expects. The markers sit clear of the caption.
Button* levelButton(GameObject* container, int number, int count) {
    const int index = number - 1;
    const int columns = columnsFor(count);
    const int rows = (count + columns - 1) / columns;
    const float col = static_cast<float>(index % columns), row = static_cast<float>(index / columns);
    const glm::vec2 step = kLevelButton + glm::vec2(kGap);
    const glm::vec2 offset{(col - static_cast<float>(columns - 1) / 2.0f) * step.x,
                           (static_cast<float>(rows - 1) / 2.0f - row) * step.y};
    GameObject* g =
        ui::panel(std::to_string(number), container, ui::centred(offset, kLevelButton), ui::colors::button);
    auto* b = g->addComponent<Button>();

    GameObject* open = ui::icon("Open", g, ui::at({1.0f, 1.0f}, {-20.0f, -20.0f}, {26.0f, 26.0f}), "tick",
                                ui::colors::chosen)
                           ->gameObject();
    open->setActive(false);
    auto* caption = ui::fullWidget("Caption", g)->addComponent<Text>();
    caption->setText(std::to_string(number));
    caption->fontSize = 36.0f;
    GameObject* lock =
        ui::icon("Lock", g, ui::at({0.5f, 0.0f}, {0.0f, 19.0f}, {30.0f, 30.0f}), "lock")->gameObject();
    lock->setActive(false);
    return b;
}

// The world file a mode drives in, from the content: the missions' first level's world, the free-drive
// worlds, the first race level's world.
std::string worldOfMode(int32_t mode) {
    const MissionsContent& missions = missionContent();
    auto missionWorld = [](const std::string& file) {
        return file.empty() ? std::string("countryside") : file;
    };
    switch (mode) {
        case modes::kMain:
            return missionWorld(missions.levels.empty() ? std::string() : missions.levels.front().world);
        case modes::kFree:
            return missionWorld(missions.freeWorld);
        case modes::kThird:
            return missionWorld(missions.mode3World);
        case modes::kFourth:
            return missionWorld(missions.mode4World);
        default:
            break;
    }
    if (const RaceModeLevels* list = raceLevelsOf(raceContent(), mode);
        list && !list->levels.empty() && !list->levels.front().world.empty())
        return list->levels.front().world;
    return mode == modes::kDesert ? "desert" : mode == modes::kSnow ? "snow" : "racetrack";
}

// A RawImage on `g` that shows the picture of the mode's world (the placeholder until it is rendered).
void showWorldOf(GameObject* g, int32_t mode, Color tint) {
    g->addComponent<RawImage>()->color = tint;
    auto* picture = g->addComponent<WorldPicture>();
    picture->world = worldOfMode(mode);
    if (auto desc = worldNamed(picture->world)) picture->environment = desc->environment;
}

// A mode tile: the picture of its world inside a frame, its caption on a dark strip along the bottom.
Button* modeTile(const std::string& name, GameObject* parent, glm::vec2 offset, const char* caption,
                 int32_t mode, std::function<void()> onClick) {
    constexpr glm::vec2 kTile{280.0f, 160.0f}, kFrame{6.0f, 6.0f};
    GameObject* g = ui::panel(name, parent, ui::centred(offset, kTile), ui::colors::button);
    auto* b = g->addComponent<Button>();
    b->addListener(std::move(onClick));
    GameObject* picture = ui::widget("Picture", g, ui::centred({0.0f, 0.0f}, kTile - 2.0f * kFrame));
    showWorldOf(picture, mode, Color::white());
    GameObject* strip =
        ui::panel("Strip", picture, ui::at({0.5f, 0.0f}, {0.0f, 21.0f}, {kTile.x - 2.0f * kFrame.x, 42.0f}),
                  {0.0f, 0.0f, 0.0f, 0.62f});
    auto* text = ui::fullWidget("Caption", strip)->addComponent<Text>();
    text->setText(caption);
    text->fontSize = 28.0f;
    return b;
}

struct LevelPanel {
    const char* panel;
    const char* container;
    const char* title;
    int count;
    int32_t mode;
    Handle<GameObject> LevelSelection::*panelField;
    Handle<GameObject> LevelSelection::*containerField;
};

// One level panel: title, a grid of `count` level buttons, and a button back to the mode panel.
// Returns the container.
GameObject* buildLevelPanel(LevelSelection* screen, GameObject* root, GameObject* modes,
                            const LevelPanel& p) {
    GameObject* panel = ui::fullPanel(p.panel, root, ui::colors::background);
    screen->*p.panelField = panel;
    // The mode's world behind the level buttons, dimmed so they stand out.
    showWorldOf(ui::fullWidget("Picture", panel), p.mode, {0.42f, 0.42f, 0.45f, 1.0f});
    ui::label("Title", panel, ui::at({0.5f, 1.0f}, {0.0f, -140.0f}, {800.0f, 70.0f}), p.title, 52.0f);
    const int columns = columnsFor(p.count);
    const int rows = std::max((p.count + columns - 1) / columns, 1);
    const glm::vec2 size{
        static_cast<float>(columns) * kLevelButton.x + static_cast<float>(columns - 1) * kGap,
        static_cast<float>(rows) * kLevelButton.y + static_cast<float>(rows - 1) * kGap};
    // Centred between the bottom banner's band and the title.
    GameObject* container = ui::widget(p.container, panel, ui::centred({0.0f, -35.0f}, size));
    screen->*p.containerField = container;
    for (int n = 1; n <= p.count; ++n) levelButton(container, n, p.count);
    // Panels lead back to the mode panel through their own button.
    ui::iconButton(std::string("Back") + p.panel, panel,
                   ui::at({0.0f, 0.0f}, {120.0f, 50.0f}, {200.0f, 60.0f}), "Back", "arrow_left",
                   ui::switches(panel, modes));
    return container;
}

// The lock overlay of a mode button, with the button that unlocks the mode. Inactive until the
// screen finds the mode locked.
GameObject* modeLock(LevelSelection* screen, GameObject* modeButton, const char* name, int32_t mode) {
    // The overlay leaves the tile's caption strip along the bottom uncovered, so the locked mode still
    // says what it is; the lock and the video button sit above it.
    GameObject* lock = ui::fullWidget(name, modeButton);
    GameObject* shade =
        ui::panel("Shade", lock, ui::at({0.5f, 1.0f}, {0.0f, -59.0f}, {280.0f, 118.0f}), ui::colors::lock);
    ui::icon("LockIcon", shade, ui::at({0.5f, 1.0f}, {-62.0f, -26.0f}, {34.0f, 34.0f}), "lock");
    ui::label("Locked", shade, ui::at({0.5f, 1.0f}, {24.0f, -26.0f}, {120.0f, 34.0f}), "LOCKED",
              theme().fontSmall);
    // A mode is unlocked by watching a rewarded video; the unlock is kept even when the screen has gone
    // by the time the ad pays.
    ui::iconButton(
        "unlockMode" + std::to_string(mode), shade, ui::at({0.5f, 0.0f}, {0.0f, 34.0f}, {210.0f, 52.0f}),
        "Unlock", "video", [s = Handle<LevelSelection>(screen), mode] {
            AdsHandler* ads = findAdsHandler();
            if (!ads) return;
            askForRewardedAd(*ads, [s, mode] {
                if (LevelSelection* screen = s.get()) {
                    screen->unlockMode(mode);
                } else if (Runtime::currentOrNull()) {
                    prefs::set(mode == modes::kThird ? keys::unlockMode3 : keys::unlockMode4, keys::kOwned);
                }
            });
        });
    lock->setActive(false);
    return lock;
}

}  // namespace

void buildLevelSelectionScene(Scene& /*scene*/) {
    const LevelPanelsContent& levels = gameContent().levels;

    GameObject* root = ui::fullPanel("LevelSelection", nullptr, ui::colors::background);
    auto* screen = root->addComponent<LevelSelection>();
    // An interstitial made ready for the level's start, and the second small banner; the first would
    // sit over the mode titles.
    auto* placement = root->addComponent<ShowIntersialad>();
    placement->isMode = true;
    placement->crossPromo.pages = gameContent().links.promoPages;
    screen->Locked = levels.locked;
    screen->PlayableLevels = levels.playableLevels;
    screen->PreviousScene = Scenes::PlayerSelection;
    screen->NextScene = Scenes::Gameplay;
    Handle<LevelSelection> self(screen);

    // The mode panel.
    GameObject* modes = ui::fullPanel("ModeSelection", root, ui::colors::background);
    screen->ModeSelection = modes;
    ui::label("Title", modes, ui::at({0.5f, 1.0f}, {0.0f, -140.0f}, {800.0f, 70.0f}), "CHOOSE A MODE", 52.0f);
    struct Mode {
        const char* caption;
        glm::vec2 offset;
    };
    const std::array<Mode, 7> modeButtons = {{{"Missions", {-450.0f, 90.0f}},
                                              {"Free Drive", {-150.0f, 90.0f}},
                                              {"Free Start 1", {150.0f, 90.0f}},
                                              {"Free Start 2", {450.0f, 90.0f}},
                                              {"Race", {-300.0f, -110.0f}},
                                              {"Desert", {0.0f, -110.0f}},
                                              {"Snow", {300.0f, -110.0f}}}};
    for (int32_t id = 1; id <= 7; ++id) {
        const Mode& m = modeButtons[static_cast<size_t>(id - 1)];
        Button* b = modeTile("playMode" + std::to_string(id), modes, m.offset, m.caption, id, [self, id] {
            if (self) self->playMode(id);
        });
        if (id == 3) screen->mode3Locked = modeLock(screen, b->gameObject(), "mode3Locked", 3);
        if (id == 4) screen->mode4locked = modeLock(screen, b->gameObject(), "mode4locked", 4);
    }
    ui::bind(ui::iconButton("BackBtn", modes, ui::at({0.0f, 0.0f}, {120.0f, 50.0f}, {200.0f, 60.0f}), "Back",
                            "arrow_left"),
             screen, &LevelSelection::BackBtn);

    // The level panels stay active until the screen has cached their buttons at start.
    buildLevelPanel(screen, root, modes,
                    {"LevelSelections", "LevelsPanel", "MISSIONS", levels.main, modes::kMain,
                     &LevelSelection::LevelSelections, &LevelSelection::LevelsPanel});
    buildLevelPanel(screen, root, modes,
                    {"LevelSelectionRacing", "LevelsPanelRaceing", "RACE", levels.race, modes::kRace,
                     &LevelSelection::LevelSelectionRacing, &LevelSelection::LevelsPanelRaceing});
    GameObject* desert =
        buildLevelPanel(screen, root, modes,
                        {"LevelSelectionDesert", "LevelsPanelDesert", "DESERT", levels.desert, modes::kDesert,
                         &LevelSelection::LevelSelectionDesert, &LevelSelection::LevelsPanelDesert});
    GameObject* snow =
        buildLevelPanel(screen, root, modes,
                        {"LevelSelectionSnow", "LevelsPanelSnow", "SNOW", levels.snow, modes::kSnow,
                         &LevelSelection::LevelSelectionSnow, &LevelSelection::LevelsPanelSnow});

    screen->LoadingScreen =
        ui::loadingScreen("LoadingScreen", root, std::string(sceneName(Scenes::Gameplay)));
    screen->LoadingScreenTrak = ui::loadingScreen("LoadingScreenTrak", root, std::string(kRacingScene));
    screen->LoadingScreenPlayerSeletion = ui::loadingScreen("LoadingScreenPlayerSeletion", root,
                                                            std::string(sceneName(Scenes::PlayerSelection)));

    // Desert and snow levels are played in the race scene: their buttons open its loading screen.
    for (GameObject* container : {desert, snow}) {
        for (const auto& child : container->children()) {
            child->getComponent<Button>()->addListener([self] {
                if (self) {
                    if (GameObject* g = self->LoadingScreenTrak.get()) g->setActive(true);
                }
            });
        }
    }
}

}  // namespace br
