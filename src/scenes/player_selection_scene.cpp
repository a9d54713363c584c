#include "scenes/player_selection_scene.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_objects.h"
#include "frontend/player_selection.h"
#include "frontend/scenes.h"
#include "garage/garage_orbit.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/motion.h"
#include "progress/cash_update.h"
#include "scenes/garage_panels.h"
#include "scenes/ui_helpers.h"
#include "scenes/vehicle_content.h"
#include "scenes/vehicle_models.h"

namespace br {
namespace {

using ui::at;

// Copies one content entry into the record PlayerSelection works with. Handling is stored in the
// field called Health. The three unlock flags test one value, so at most one is true, and a free
// vehicle has none.
PlayerAttributes attributesOf(const VehicleEntry& v) {
    PlayerAttributes p;
    p.playerID = v.playerID;
    p.Speed = v.speed;
    p.Health = v.handling;
    p.Acceleration = v.acceleration;
    p.CoinsPrice = v.price;
    p.name = v.name;
    p.UnlockThroughCoins = v.unlock == VehicleUnlock::Coins;
    p.UnlockThroughGems = v.unlock == VehicleUnlock::Gems;
    p.UnlockThroughWatchVideo = v.unlock == VehicleUnlock::WatchVideo;
    // Only the first vehicle is free; the others are set from the store on every refresh.
    p.Locked = v.unlock != VehicleUnlock::Free;
    return p;
}

GameObject* part(const char* name, GameObject* parent, Primitive shape, const std::shared_ptr<Material>& m,
                 glm::vec3 position, glm::vec3 scale, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = GameObject::create(name, parent);
    g->transform().setLocalPosition(position);
    g->transform().setLocalScale(scale);
    g->transform().setLocalEulerAngles(euler);
    g->addComponent<MeshRenderer>()->primitive = shape;
    g->getComponent<MeshRenderer>()->sharedMaterial = m;
    return g;
}

// Frames the vehicle on the stand by its size: the zoom limits of the orbit and the camera's home are set
// from the shown vehicle's bounds, so a long truck fits the view as a small jeep does.
class StandFraming : public Component {
  public:
    Handle<PlayerSelection> selection;
    Handle<garageOrbit> orbit;
    Handle<GameObject> home, pivot;
    std::vector<VehicleFit> fits;
    /// Home direction from the pivot (unit), and how far a vehicle of bounding radius r is seen from.
    glm::vec3 homeDirection{0.0f, 0.0f, 1.0f};
    float radiiAway = 2.1f;

    void update() override {
        const PlayerSelection* sel = selection.get();
        if (!sel || fits.empty()) return;
        const size_t shown = static_cast<size_t>(std::max(0, sel->current)) % fits.size();
        if (static_cast<int>(shown) == framed_) return;
        framed_ = static_cast<int>(shown);
        const VehicleFit& f = fits[shown];
        // The turntable turns the vehicle: the sphere round its bounds is what must fit.
        const glm::vec3 half = 0.5f * (f.boundsMax - f.boundsMin);
        const float d = radiiAway * glm::length(half);
        if (garageOrbit* o = orbit.get()) o->setDistanceLimits(d, 2.0f * d);
        if (GameObject* p = pivot.get()) {
            const glm::vec3 at{0.0f, 0.5f * (f.boundsMin.y + f.boundsMax.y) + 0.2f, 0.0f};
            p->transform().setPosition(at);
            if (GameObject* h = home.get()) {
                h->transform().setPosition(at + homeDirection * d);
                h->transform().lookAt(at);
            }
        }
    }

  private:
    int framed_ = -1;
};

// The vehicles on the stand, one shown at a time, each a display model of the one vehicle builder; the
// camera orbits a pivot over the stand.
garageOrbit* buildStand(PlayerSelection& sel, const VehiclesContent& content,
                        std::vector<std::shared_ptr<Material>>& paints) {
    // The turntable turns slowly with the vehicle on it; its rim and spokes show that it turns.
    GameObject* table = GameObject::create("Turntable");
    table->addComponent<Turntable>()->degreesPerSecond = 12.0f;
    auto floor = std::make_shared<Material>("Turntable", Color{0.30f, 0.32f, 0.35f, 1.0f});
    auto rim = std::make_shared<Material>("TurntableRim", Color{0.95f, 0.62f, 0.12f, 1.0f});
    auto spoke = std::make_shared<Material>("TurntableSpoke", Color{0.22f, 0.23f, 0.26f, 1.0f});
    part("Disc", table, Primitive::Cylinder, rim, {0.0f, -0.12f, 0.0f}, {9.4f, 0.16f, 9.4f});
    part("Top", table, Primitive::Cylinder, floor, {0.0f, -0.1f, 0.0f}, {8.8f, 0.2f, 8.8f});
    for (int i = 0; i < 4; ++i)
        part("Spoke", table, Primitive::Box, spoke, {0.0f, 0.005f, 0.0f}, {0.25f, 0.02f, 8.6f},
             {0.0f, 45.0f * static_cast<float>(i), 0.0f});
    GameObject* sun = GameObject::create("Sun");
    sun->transform().setEulerAngles({50.0f, -30.0f, 0.0f});
    sun->addComponent<Light>();

    GameObject* stand = GameObject::create("Stand", table);
    for (size_t i = 0; i < content.vehicles.size(); ++i) {
        const VehicleEntry& v = content.vehicles[i];
        PlayerAttributes p = attributesOf(v);
        auto paint = std::make_shared<Material>(v.name + "Paint", vehiclePaint(i));
        paints.push_back(paint);
        GameObject* model = buildVehicleModel(i, glm::vec3(0.0f), 0.0f, false, false, paint);
        model->transform().setParent(&stand->transform(), false);
        // Hidden until shown, so the shown one is the vehicle the shop works on.
        model->setActive(false);
        p.PlayerObject = model;
        sel.Players.push_back(p);
    }
    GameObject* home = GameObject::create("cameraDefaultPosition");
    home->transform().setPosition({6.2f, 3.0f, 7.4f});
    home->transform().lookAt({0.0f, 1.2f, 0.0f});
    GameObject* pivot = GameObject::create("OrbitPivot");
    pivot->transform().setPosition({0.0f, 1.2f, 0.0f});
    GameObject* camera = GameObject::create("mainCamera", pivot);
    camera->transform().setPositionAndRotation(home->transform().position(), home->transform().rotation());
    camera->addComponent<Camera>()->backgroundColor = Color{0.16f, 0.18f, 0.22f, 1.0f};
    auto* zoom = camera->addComponent<PinchZoom>();
    auto* orbit = camera->addComponent<garageOrbit>();
    orbit->target = pivot;
    orbit->touchZoom = zoom;
    orbit->defaultAngle = {14.0f, 220.0f, 0.0f};
    orbit->distance = 10.0f;
    orbit->distanceMin = 5.0f;
    orbit->distanceMax = 16.0f;
    orbit->yMinLimit = -5.0f;
    sel.mainCamera = camera;
    sel.cameraDefaultPosition = home;
    auto* framing = GameObject::create("StandFraming")->addComponent<StandFraming>();
    framing->selection = &sel;
    framing->orbit = orbit;
    framing->home = home;
    framing->pivot = pivot;
    framing->homeDirection = glm::normalize(home->transform().position() - pivot->transform().position());
    for (const VehicleEntry& v : content.vehicles) framing->fits.push_back(vehicleFit(v));
    return orbit;
}

// A coin or gem balance badge at the top right.
void balanceBadge(const char* badge, const char* textName, bool coins, GameObject* parent, float offsetY) {
    Text* text = ui::counter(badge, parent, at({1.0f, 1.0f}, {-115.0f, offsetY}, {190.0f, 56.0f}),
                             coins ? "coin" : "gem", textName);
    auto* label = text->gameObject()->addComponent<CashUpdate>();
    label->cash = coins;
    label->gems = !coins;
    (coins ? label->CashText : label->GemsText) = text;
}

// One stat row: caption and a filled bar on a track.
Image* statBar(GameObject* statsPanel, int row, const char* caption, const char* barName) {
    // Offsets run down from the panel's top edge: rows 0, 1 and 2 lie at -40, -90 and -140, which
    // fits the 170 px panel. A fourth row at -190 would fall outside it.
    const float y = -40.0f - 50.0f * static_cast<float>(row);
    // 20 px: "ACCELERATION" fits its 150 px.
    ui::label(std::string(barName) + "Caption", statsPanel, at({0.0f, 1.0f}, {85.0f, y}, {150.0f, 32.0f}),
              caption, 20.0f);
    GameObject* track = ui::panel(std::string(barName) + "Track", statsPanel,
                                  at({0.0f, 1.0f}, {265.0f, y}, {190.0f, 22.0f}), ui::colors::idle);
    // The bar covers the whole track and its visible part is set by the fill amount, so a stat
    // changes without resizing anything. It starts empty.
    auto* bar = ui::fullPanel(barName, track, ui::colors::bar)->getComponent<Image>();
    bar->filled = true;
    bar->setFillAmount(0.0f);
    return bar;
}

// The vehicle panel: browse, stats, price and the buttons of the shown vehicle.
void buildVehiclePanel(PlayerSelection& sel, GameObject* screen) {
    Selection_Elements& ui = sel.Selection_UI;
    GameObject* panel = ui::fullWidget("PlayersAll", screen);
    sel.PlayersAll = panel;
    // Title and back button go with the panel, so the customize panel has the top row to itself; the
    // balances stay on screen for the shop.
    // Below the top banner's band.
    ui::label("Title", panel, at({0.5f, 1.0f}, {0.0f, -135.0f}, {440.0f, 60.0f}), "CHOOSE YOUR VEHICLE",
              32.0f);
    Button* back = ui::iconButton("BackBtn", panel, at({0.0f, 1.0f}, {90.0f, -45.0f}, {150.0f, 60.0f}),
                                  "BACK", "arrow_left");
    ui::bind(back, &sel, &PlayerSelection::BackBtn);
    ui.playerName = ui::label("playerName", panel, at({0.5f, 1.0f}, {0.0f, -200.0f}, {520.0f, 64.0f}), "",
                              theme().fontHeading + 4.0f);
    ui.playerName->color = theme().coin;

    Button* prev =
        ui::iconButton("PrevBtn", panel, at({0.0f, 0.5f}, {80.0f, 40.0f}, {90.0f, 90.0f}), "", "arrow_left");
    ui::bind(prev, &sel, &PlayerSelection::Previous);
    ui.PrevBtn = prev->gameObject();
    Button* next =
        ui::iconButton("NextBtn", panel, at({1.0f, 0.5f}, {-80.0f, 40.0f}, {90.0f, 90.0f}), "", "arrow");
    ui::bind(next, &sel, &PlayerSelection::Next);
    ui.NextBtn = next->gameObject();

    // Above the bottom banner's band, which would hide the right end of the bars on a 1280 x 720 screen.
    GameObject* stats = ui::panel("StatsPanel", panel, at({0.0f, 0.0f}, {220.0f, 192.0f}, {380.0f, 170.0f}));
    ui.Speed_Bar = statBar(stats, 0, "SPEED", "Speed_Bar");
    ui.Handling_Bar = statBar(stats, 1, "HANDLING", "Handling_Bar");
    ui.Acceleration_Bar = statBar(stats, 2, "ACCELERATION", "Acceleration_Bar");

    GameObject* price = ui::panel("priceObject", panel, at({0.5f, 0.0f}, {0.0f, 150.0f}, {280.0f, 64.0f}),
                                  {0.0f, 0.0f, 0.0f, 0.55f});
    price->getComponent<Image>()->outline = 2.0f;
    price->getComponent<Image>()->outlineColor = theme().coin;
    ui.priceIcon = ui::icon("PriceIcon", price, at({0.0f, 0.5f}, {40.0f, 0.0f}, {48.0f, 48.0f}), "coin");
    ui.playerPrice =
        ui::label("playerPrice", price, at({0.5f, 0.5f}, {30.0f, 0.0f}, {190.0f, 48.0f}), "0", 36.0f);
    ui.priceObject = price;
    ui.ownedTag = ui::label("ownedTag", panel, at({0.5f, 0.0f}, {0.0f, 150.0f}, {280.0f, 56.0f}), "",
                            theme().fontHeading - 8.0f);
    // A dark badge under the word, as the price has, so it reads over the vehicle.
    ui.ownedTag->color = {0.60f, 0.96f, 0.60f, 1.0f};
    auto* tagBack = ui.ownedTag->gameObject()->addComponent<Image>();
    tagBack->color = {0.0f, 0.0f, 0.0f, 0.55f};
    tagBack->outline = 2.0f;
    tagBack->outlineColor = ui.ownedTag->color;
    ui.ownedTag->gameObject()->setActive(false);

    // The buy buttons share the play button's place: the shown vehicle offers at most one of them.
    // Right of the bottom banner's band on the narrowest screen (1280 x 720).
    const ui::Place action = at({1.0f, 0.0f}, {-165.0f, 60.0f}, {300.0f, 80.0f});
    const ui::Place above = at({1.0f, 0.0f}, {-165.0f, 160.0f}, {300.0f, 70.0f});
    Button* play = ui::iconButton("PlayBtn", panel, action, "PLAY", "play", {}, ui::colors::chosen);
    ui::bind(play, &sel, &PlayerSelection::PlayLevel);
    ui.PlayBtn = play;
    Button* buy = ui::iconButton("BuyButton", panel, action, "BUY", "coin", {}, ui::colors::accent);
    ui::bind(buy, &sel, &PlayerSelection::buyPlayer);
    ui.BuyButton = buy;
    Button* gems = ui::iconButton("buywithGems", panel, action, "BUY", "gem", {}, ui::colors::accent);
    ui::bind(gems, &sel, &PlayerSelection::buyPlayer);
    ui.buywithGems = gems;
    Button* video =
        ui::iconButton("buywithWatchVideo", panel, action, "UNLOCK", "video", {}, ui::colors::accent);
    ui::bind(video, &sel, &PlayerSelection::watchVideoUnlock);
    ui.buywithWatchVideo = video;
    // The try is offered beside the buy button of a locked vehicle, customizing only for an owned one.
    Button* tryIt = ui::iconButton("WatchVideoForTry", panel, above, "TRY IT", "video");
    ui::bind(tryIt, &sel, &PlayerSelection::WatchVideoTryPlayer);
    sel.WatchVideoForTry = tryIt->gameObject();
    Button* customize = ui::iconButton("customizedButton", panel, above, "CUSTOMIZE", "settings");
    ui::bind(customize, &sel, &PlayerSelection::cutmizationActive);
    ui.customizedButton = customize->gameObject();
}

// The not-enough-coins panel; its button brings the vehicle panel back.
void buildShortOfCoinsPanel(PlayerSelection& sel, GameObject* screen) {
    GameObject* box = ui::dialogue("incfientbalancepanal", screen, {560.0f, 300.0f});
    ui::label("Message", box, at({0.5f, 0.65f}, {0.0f, 0.0f}, {500.0f, 80.0f}), "NOT ENOUGH COINS", 36.0f);
    Button* ok =
        ui::button("closeInsufficientPanel", box, at({0.5f, 0.0f}, {0.0f, 70.0f}, {220.0f, 70.0f}), "OK");
    ui::bind(ok, &sel, &PlayerSelection::closeInsufficientPanel);
    // The dialogue call returns the inner box, whose parent is the backdrop. Hiding and storing
    // the backdrop makes both appear and vanish together; switching only the box would leave the
    // backdrop over the screen.
    GameObject* backdrop = box->parent();
    backdrop->setActive(false);
    sel.incfientbalancepanal = backdrop;
}

}  // namespace

void buildPlayerSelectionScene(Scene& /*scene*/) {
    createSoundObject();
    auto* sel = GameObject::create("PlayerSelection")->addComponent<PlayerSelection>();
    sel->ifCustomization = true;
    std::vector<std::shared_ptr<Material>> paints;
    garageOrbit* orbit = buildStand(*sel, vehicleContent(), paints);

    GameObject* screen = ui::fullWidget("AllPlayers", nullptr);
    sel->AllPlayers = screen;
    // One above the other right of the top banner's band, where both fit on every screen.
    balanceBadge("CoinsBadge", "CashText", true, screen, -45.0f);
    balanceBadge("GemsBadge", "GemsText", false, screen, -110.0f);
    buildVehiclePanel(*sel, screen);
    buildShortOfCoinsPanel(*sel, screen);
    buildGarageShop(*sel, orbit, paints);

    // Last, so they draw over everything else.
    sel->LoadingGoLevelSeletion =
        ui::loadingScreen("LoadingGoLevelSeletion", nullptr, std::string(sceneName(Scenes::LevelSelection)));
    sel->Selection_UI.LoadingScreen =
        ui::loadingScreen("LoadingScreen", nullptr, std::string(sceneName(Scenes::MainMenu)));
}

}  // namespace br
