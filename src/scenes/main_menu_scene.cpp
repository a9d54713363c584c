/*
 * Builds the main menu as one tree of UI objects under a full-screen root. The MainMenu component
 * on that root is the hub: buttons call its methods, and the build functions store in its fields
 * the panels, markers and sliders it works with. So the component is made first, then the badges,
 * buttons and sound switches, and the panels last, which puts them on top. A button that opens a
 * panel reads the panel's field when it is clicked, so it can be built before the panel exists.
 * The settings, reward, shop and exit panels are built whole and left inactive until they are
 * opened.
 */
#include "scenes/main_menu_scene.h"

#include <array>
#include <string>

#include "audio/sound_objects.h"
#include "frontend/graphic_setting.h"
#include "frontend/main_menu.h"
#include "frontend/scenes.h"
#include "frontend/shop_panel.h"
#include "platform/core/scene.h"
#include "platform/render/world_pictures.h"
#include "platform/ui/touch_settings.h"
#include "platform/ui/widgets.h"
#include "progress/cash_update.h"
#include "scenes/daily_reward_panel.h"
#include "scenes/game_content.h"
#include "scenes/garage_panels.h"
#include "scenes/promo_tiles.h"
#include "scenes/ui_helpers.h"
#include "scenes/world_content.h"

namespace br {
namespace {

using Markers = std::array<Handle<GameObject>, 2>;

// A marker pair on the left edge of a button: `shownFirst` is element 0, drawn where element 1 is;
// the two are never shown together.
Markers markerPair(GameObject* button, const std::string& field, bool firstActive, Color first,
                   Color second) {
    Markers m;
    for (int i = 0; i < 2; ++i) {
        // Both elements get the same place, and the index is added to the field name: "control1"
        // gives "control10" and "control11".
        GameObject* g =
            ui::panel(field + std::to_string(i), button, ui::at({0.0f, 0.5f}, {24.0f, 0.0f}, {22.0f, 22.0f}),
                      i == 0 ? first : second);
        // Exactly one of the two starts active: with firstActive false, element 0 is hidden and
        // element 1 is shown.
        g->setActive(i == 0 ? firstActive : !firstActive);
        m[static_cast<size_t>(i)] = g;
    }
    return m;
}

// Width of each strip of the settings box beside the small banners' bands.
constexpr float kBesideBand = 310.0f;

// Fills SettingDialogue, the three control marker pairs and the two gamepad slider handles of the
// menu. The upper rows are measured from the top edge of the box and the lower ones from its
// bottom edge. At a height of 660 the gamepad labels, 300 above the bottom, lie 360 below the top,
// clear of the scheme buttons that end at 314. Another height shifts the two groups against each
// other.
void buildSettings(MainMenu* menu, GameObject* root) {
    // As wide as the screen allows, so that the title and the bottom row stand in the strips either side of
    // the small banners' bands, which the rows between leave free.
    GameObject* box = ui::dialogue("SettingDialogue", root, {ui::kSmallBand.x + 2.0f * kBesideBand, 660.0f});
    // ui::dialogue returns the inner box. Its parent is the whole dialogue, and that is the object
    // to show, hide and keep in the menu's field.
    GameObject* dialogue = box->parent();
    menu->SettingDialogue = dialogue;
    auto* graphics = dialogue->addComponent<GraphicSetting>();

    // Centred 155 from the left edge and 280 wide, the title spans 15 to 295 and so stays inside
    // the 310 strip.
    ui::label("Title", box, ui::at({0.0f, 1.0f}, {kBesideBand * 0.5f, -45.0f}, {kBesideBand - 30.0f, 60.0f}),
              "SETTINGS", 44.0f);
    ui::label("GraphicsCaption", box, ui::at({0.5f, 1.0f}, {0.0f, -102.0f}, {600.0f, 40.0f}), "Graphics");
    const std::array<const char*, 3> qualities = {"Low", "Medium", "High"};
    const std::array<const char*, 3> qualityFields = {"lowGraphic", "mediumGraphic", "highGraphic"};
    // Pointers to the component's own fields, so that the loop below can store each finished pair
    // straight into the right one. The order must match the names above and the ids 0 to 2 passed
    // to updateGraphics.
    std::array<Markers*, 3> qualityMarkers = {&graphics->lowGraphic, &graphics->mediumGraphic,
                                              &graphics->highGraphic};
    Handle<GraphicSetting> g(graphics);
    for (int id = 0; id < 3; ++id) {
        // The ids 0, 1 and 2 give the offsets -250, 0 and 250; at a width of 220 this leaves 30
        // between neighbours.
        Button* b = ui::button("updateGraphics" + std::to_string(id), box,
                               ui::at({0.5f, 1.0f}, {-250.0f + 250.0f * id, -158.0f}, {220.0f, 64.0f}),
                               qualities[static_cast<size_t>(id)], [g, id] {
                                   if (g) g->updateGraphics(id);
                               });
        // Element 0 shows while this quality is chosen; the panel sets them when it opens.
        *qualityMarkers[static_cast<size_t>(id)] =
            markerPair(b->gameObject(), qualityFields[static_cast<size_t>(id)], false, ui::colors::chosen,
                       ui::colors::idle);
    }

    ui::label("ControlsCaption", box, ui::at({0.5f, 1.0f}, {0.0f, -226.0f}, {600.0f, 40.0f}), "Controls");
    struct Scheme {
        const char* op;
        const char* caption;
        void (MainMenu::*fn)();
        Markers* markers;
        const char* field;
    };
    // Each row ties a button to the method it calls and to the marker field it fills. Element 0
    // means the opposite of what it means for the qualities: there it marks the chosen button,
    // here one that is not chosen.
    const std::array<Scheme, 3> schemes = {{
        {"setLeftRight", "Buttons", &MainMenu::setLeftRight, &menu->control1, "control1"},
        {"setTilt", "Tilt", &MainMenu::setTilt, &menu->control2, "control2"},
        {"setSteering", "Steering", &MainMenu::setSteering, &menu->control3, "control3"},
    }};
    for (size_t i = 0; i < schemes.size(); ++i) {
        const Scheme& s = schemes[i];
        Button* b = ui::button(
            s.op, box,
            ui::at({0.5f, 1.0f}, {-250.0f + 250.0f * static_cast<float>(i), -282.0f}, {220.0f, 64.0f}),
            s.caption);
        ui::bind(b, menu, s.fn);
        // Element 0 shows while the scheme is not chosen; no choice is shown until one is made.
        *s.markers = markerPair(b->gameObject(), s.field, true, ui::colors::idle, ui::colors::chosen);
    }
    // Gamepad: steering sensitivity and the stick's dead zone.
    struct PadSlider {
        const char* name;
        const char* caption;
        float x, min, max;
        Handle<Slider> MainMenu::*field;
        void (MainMenu::*changed)(float);
    };
    // The rows hold pointers to members, so one loop can both store each slider in its own field
    // of the menu and attach its own change method.
    for (const PadSlider& p :
         {PadSlider{"SteerSensitivitySlider", "Pad steering", -220.0f, 0.5f, 2.0f,
                    &MainMenu::steerSensitivitySlider, &MainMenu::steerSensitivityChanged},
          PadSlider{"DeadZoneSlider", "Stick dead zone", 220.0f, 0.0f, 0.5f, &MainMenu::deadZoneSlider,
                    &MainMenu::deadZoneChanged}}) {
        ui::label(std::string(p.name) + "Label", box, ui::at({0.5f, 0.0f}, {p.x, 300.0f}, {360.0f, 30.0f}),
                  p.caption, 22.0f);
        auto* slider = ui::widget(p.name, box, ui::at({0.5f, 0.0f}, {p.x, 266.0f}, {340.0f, 28.0f}))
                           ->addComponent<Slider>();
        // Only the range is set here, not a starting value. The handle stored in the menu's field
        // below is how MainMenu reaches the slider.
        slider->minValue = p.min;
        slider->maxValue = p.max;
        slider->onValueChanged.add(menu, p.changed);
        menu->*p.field = slider;
    }
    // Stored at once: the touch controls' size and opacity (used by the next driving scene) and, beside
    // the title (clear of the banners' bands), the lowest resolution the 3D scene may drop to to keep
    // its pace (followed at once).
    struct StoredSlider {
        const char* name;
        const char* caption;
        glm::vec2 anchor;
        float x, y, width, min, max, value;
        void (*store)(float);
    };
    // The current values are read while this list is made, so each slider starts from the setting
    // as it stands when the menu is built.
    for (const StoredSlider& t : {StoredSlider{"TouchSizeSlider",
                                               "Touch controls size",
                                               {0.5f, 0.0f},
                                               -220.0f,
                                               166.0f,
                                               340.0f,
                                               touch::kSizeMin,
                                               touch::kSizeMax,
                                               touch::size(),
                                               &touch::setSize},
                                  StoredSlider{"TouchOpacitySlider",
                                               "Touch controls opacity",
                                               {0.5f, 0.0f},
                                               220.0f,
                                               166.0f,
                                               340.0f,
                                               touch::kOpacityMin,
                                               touch::kOpacityMax,
                                               touch::opacity(),
                                               &touch::setOpacity},
                                  StoredSlider{"RenderScaleFloorSlider",
                                               "Lowest 3D resolution",
                                               {1.0f, 1.0f},
                                               -kBesideBand * 0.5f,
                                               -66.0f,
                                               kBesideBand - 50.0f,
                                               display::kRenderScaleFloorMin,
                                               display::kRenderScaleFloorMax,
                                               display::renderScaleFloor(),
                                               &display::setRenderScaleFloor}}) {
        // The label is centred 34 above its slider. For the resolution slider the width is 310 -
        // 50 = 260 and the label's 280; centred 155 from the right edge, the label spans 295 to 15
        // from that edge and stays in the strip.
        ui::label(std::string(t.name) + "Label", box,
                  ui::at(t.anchor, {t.x, t.y + 34.0f}, {t.width + 20.0f, 30.0f}), t.caption, 22.0f);
        auto* slider =
            ui::widget(t.name, box, ui::at(t.anchor, {t.x, t.y}, {t.width, 28.0f}))->addComponent<Slider>();
        slider->minValue = t.min;
        slider->maxValue = t.max;
        // Set without notifying, and before the listener is added, so that building the menu does
        // not store the value again.
        slider->setValueWithoutNotify(t.value);
        slider->addListener(t.store);
    }
    // The high-contrast look: stored and applied to every screen opened from now on.
    Button* contrast =
        ui::button("HighContrast", box, ui::at({0.0f, 0.0f}, {kBesideBand * 0.5f, 60.0f}, {280.0f, 64.0f}),
                   theme().highContrast ? "High contrast: on" : "High contrast: off");
    // The caption is taken as the first child of the button, so this relies on ui::button putting
    // its text there. A handle is kept rather than a pointer, and the click checks it before use.
    contrast->addListener(
        [caption = Handle<Text>(contrast->gameObject()->children().front()->getComponent<Text>())] {
            // The theme is read again after the store, so the caption names the new state.
            // Swapping the two steps would show the old one.
            storeHighContrast(!theme().highContrast);
            if (Text* t = caption.get())
                t->setText(theme().highContrast ? "High contrast: on" : "High contrast: off");
        });
    ui::button("CloseSettingDialogue", box,
               ui::at({1.0f, 0.0f}, {-kBesideBand * 0.5f, 60.0f}, {220.0f, 64.0f}), "Close",
               ui::closes(dialogue));
    // Closed until opened: the quality is applied (and first stored) when the panel opens.
    dialogue->setActive(false);
}

// Builds the offer of coins for a video and stores the dialogue in the menu's ReawardPanel field,
// which the "Free coins" button opens.
void buildReward(MainMenu* menu, GameObject* root) {
    GameObject* box = ui::dialogue("ReawardPanel", root, {640.0f, 400.0f});
    menu->ReawardPanel = box->parent();
    ui::label("Title", box, ui::at({0.5f, 1.0f}, {0.0f, -50.0f}, {560.0f, 60.0f}), "FREE COINS", 44.0f);
    // The amount comes from the menu's own constant, so the text follows when that is changed.
    ui::label("Offer", box, ui::at({0.5f, 1.0f}, {0.0f, -120.0f}, {560.0f, 40.0f}),
              "Watch a video to earn " + std::to_string(MainMenu::kVideoReward) + " coins");
    // The empty braces leave out the click action at creation; ui::bind attaches the menu's method
    // to the finished button.
    ui::bind(ui::iconButton("watchVideo", box, ui::centred({0.0f, -20.0f}, {300.0f, 80.0f}), "Watch video",
                            "video", {}, ui::colors::accent),
             menu, &MainMenu::watchVideo);
    ui::button("CloseReawardPanel", box, ui::at({0.5f, 0.0f}, {0.0f, 60.0f}, {220.0f, 64.0f}), "Close",
               ui::closes(box->parent()));
    // Nothing stores "RewardPanel", so the menu opens the panel itself on every visit.
    box->parent()->setActive(false);
}

// The shop: one tile per pack with its icon, its amount and what it costs. A video pack is bought by
// watching a rewarded video; a pack that would need real money says it is not available.
void buildShop(MainMenu* menu, GameObject* root) {
    GameObject* box = ui::dialogue("Shop", root, {940.0f, 520.0f});
    menu->Shop = box->parent();
    auto* shop = box->addComponent<ShopPanel>();
    // The packs must be in place before the loop below, which makes one tile for each entry and
    // passes the entry's index to buyPack.
    shop->packs = ShopPanel::defaultPacks();
    ui::label("Title", box, ui::at({0.5f, 1.0f}, {0.0f, -45.0f}, {600.0f, 60.0f}), "SHOP",
              theme().fontHeading);
    const float n = static_cast<float>(shop->packs.size());
    for (size_t i = 0; i < shop->packs.size(); ++i) {
        const ShopPack& pack = shop->packs[i];
        // Object names count from 1 but the index passed on counts from 0: the button "buyPack1"
        // calls buyPack(0).
        const std::string id = std::to_string(i + 1);
        // Centres the row for any number of packs: four give -330, -110, 110 and 330, three give
        // -220, 0 and 220. Tiles are 200 wide, so four take 860 of the box's 940; a fifth would
        // need 1080 and a wider box.
        const float x = (static_cast<float>(i) - (n - 1.0f) * 0.5f) * 220.0f;
        GameObject* tile =
            ui::panel("Pack" + id, box, ui::centred({x, 10.0f}, {200.0f, 300.0f}), {0.0f, 0.0f, 0.0f, 0.35f});
        // The tile's own background image also draws its frame, in the colour of the currency the
        // pack gives.
        auto* frame = tile->getComponent<Image>();
        frame->outline = 2.0f;
        frame->outlineColor = pack.gems ? theme().gem : theme().coin;
        ui::icon("PackIcon", tile, ui::at({0.5f, 1.0f}, {0.0f, -70.0f}, {96.0f, 96.0f}),
                 pack.gems ? "gem" : "coin");
        ui::label("PackAmount", tile, ui::at({0.5f, 1.0f}, {0.0f, -148.0f}, {190.0f, 44.0f}),
                  std::to_string(pack.amount), 38.0f)
            ->color = pack.gems ? theme().gem : theme().coin;
        ui::label("PackKind", tile, ui::at({0.5f, 1.0f}, {0.0f, -184.0f}, {190.0f, 28.0f}),
                  pack.gems ? "GEMS" : "COINS", theme().fontSmall)
            ->color = theme().textMuted;
        const int index = static_cast<int>(i);
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        auto buy = [s = Handle<ShopPanel>(shop), index] {
            if (ShopPanel* p = s.get()) p->buyPack(index);
        };
        // Both kinds of button run the same action and differ only in look and caption. A click on
        // "Not available" therefore still reaches buyPack.
        if (pack.byVideo) {
            ui::iconButton("buyPack" + id, tile, ui::at({0.5f, 0.0f}, {0.0f, 44.0f}, {176.0f, 60.0f}), "FREE",
                           "video", buy, ui::colors::chosen);
        } else {
            Button* b = ui::button("buyPack" + id, tile, ui::at({0.5f, 0.0f}, {0.0f, 44.0f}, {176.0f, 60.0f}),
                                   "Not available", buy, ui::colors::idle);
            // The longer caption gets the small font. It is reached as the button's first child,
            // as with the contrast button.
            b->gameObject()->children().front()->getComponent<Text>()->fontSize = theme().fontSmall;
        }
    }
    // The panel keeps this text in statusText. It is centred at -150 and 560 wide, so it ends at
    // 130, and the Close button begins at 230.
    shop->statusText = ui::label("ShopStatus", box, ui::at({0.5f, 0.0f}, {-150.0f, 50.0f}, {560.0f, 40.0f}),
                                 "No real money: packs come with a video", theme().fontSmall);
    shop->statusText->color = theme().textMuted;
    ui::button("CloseShop", box, ui::at({0.5f, 0.0f}, {330.0f, 50.0f}, {200.0f, 64.0f}), "Close",
               ui::closes(box->parent()));
    box->parent()->setActive(false);
}

// "Yes" calls the menu's Exit method, while "No" only closes the dialogue.
void buildExit(MainMenu* menu, GameObject* root) {
    GameObject* box = ui::dialogue("ExitDialogue", root, {600.0f, 320.0f});
    menu->ExitDialogue = box->parent();
    ui::label("Question", box, ui::centred({0.0f, 60.0f}, {520.0f, 50.0f}), "Quit the game?", 36.0f);
    ui::bind(ui::button("Exit", box, ui::centred({-130.0f, -70.0f}, {200.0f, 70.0f}), "Yes"), menu,
             &MainMenu::Exit);
    ui::button("CloseExitDialogue", box, ui::centred({130.0f, -70.0f}, {200.0f, 70.0f}), "No",
               ui::closes(box->parent()));
    box->parent()->setActive(false);
}

// A button that opens the panel in `field` through DialogueOpen; it is named after that panel.
void opener(MainMenu* menu, GameObject* parent, Handle<GameObject> MainMenu::*field,
            const std::string& panelName, const ui::Place& place, std::string caption, std::string icon) {
    ui::iconButton("DialogueOpen" + panelName, parent, place, std::move(caption), std::move(icon),
                   [m = Handle<MainMenu>(menu), field] {
                       // The field is read at the click and not when the button is made. The
                       // openers are built before the panels, so a handle copied at that time
                       // would still be empty.
                       if (m) m->DialogueOpen(((*m).*field).get());
                   });
}

}  // namespace

void buildMainMenuScene(Scene& /*scene*/) {
    const GameContent& content = gameContent();
    // The first sound object of the run stays; this one removes itself when one came before it.
    createSoundObject();

    GameObject* root = ui::fullPanel("MainMenu", nullptr, ui::colors::background);
    // The countryside behind the menu, dimmed so the buttons stand out: the player sees where they drive.
    GameObject* backdrop = ui::fullWidget("Backdrop", root);
    // The backdrop is the root's first child, so everything added later is drawn over it. Colour
    // factors below 1 darken the picture.
    backdrop->addComponent<RawImage>()->color = {0.55f, 0.58f, 0.62f, 1.0f};
    auto* picture = backdrop->addComponent<WorldPicture>();
    picture->world = "countryside";
    // When no world has this name, the picture keeps its default environment.
    if (auto desc = worldNamed(picture->world)) picture->environment = desc->environment;
    auto* menu = root->addComponent<MainMenu>();
    // The loading screen at the end of this function is given the name of the same scene, so
    // change the two together.
    menu->NextScene = Scenes::PlayerSelection;
    menu->rateUsPrefix = content.links.rateUsPrefix;

    // Below the top banner's band.
    ui::label("Title", root, ui::at({0.5f, 1.0f}, {0.0f, -150.0f}, {520.0f, 100.0f}), "BACKROAD",
              theme().fontTitle)
        ->color = theme().coin;
    ui::label("Tagline", root, ui::at({0.5f, 1.0f}, {0.0f, -214.0f}, {520.0f, 28.0f}),
              "OFF-ROAD TRUCK DRIVING", theme().fontSmall)
        ->color = theme().textMuted;
    Text* coins = ui::counter("CoinsBadge", root, ui::at({1.0f, 1.0f}, {-150.0f, -45.0f}, {240.0f, 56.0f}),
                              "coin", "CashText");
    // Each badge has its own CashUpdate on its text object. The flag selects the currency, and the
    // text field that goes with that flag must be set too.
    auto* cash = coins->gameObject()->addComponent<CashUpdate>();
    cash->cash = true;
    cash->CashText = coins;
    Text* gems = ui::counter("GemsBadge", root, ui::at({1.0f, 1.0f}, {-150.0f, -110.0f}, {240.0f, 56.0f}),
                             "gem", "GemsText");
    auto* gemCount = gems->gameObject()->addComponent<CashUpdate>();
    gemCount->gems = true;
    gemCount->GemsText = gems;

    ui::bind(ui::iconButton("PlayBtn", root, ui::centred({0.0f, 60.0f}, {360.0f, 110.0f}), "PLAY", "play", {},
                            ui::colors::accent),
             menu, &MainMenu::PlayBtn);

    const float rowY = -100.0f;
    struct Opener {
        Handle<GameObject> MainMenu::*field;
        const char* panel;
        const char* caption;
        const char* icon;
    };
    // The field decides which panel opens; the panel name only goes into the button's name, such
    // as "DialogueOpenShop".
    const Opener openers[] = {{&MainMenu::SettingDialogue, "SettingDialogue", "Settings", "settings"},
                              {&MainMenu::Shop, "Shop", "Shop", "shop"},
                              {&MainMenu::ReawardPanel, "ReawardPanel", "Free coins", "video"}};
    // The three openers stand at -360, -120 and 120. "Rate us" takes the fourth place at 360, so
    // another opener here would land on it.
    for (size_t i = 0; i < std::size(openers); ++i)
        opener(menu, root, openers[i].field, openers[i].panel,
               ui::centred({-360.0f + 240.0f * static_cast<float>(i), rowY}, {220.0f, 70.0f}),
               openers[i].caption, openers[i].icon);
    ui::bind(ui::iconButton("rateUs", root, ui::centred({360.0f, rowY}, {220.0f, 70.0f}), "Rate us", "star"),
             menu, &MainMenu::rateUs);

    const auto& links = content.links.links;
    for (size_t i = 0; i < links.size(); ++i) {
        // Centres the row: one link stands at 0, two at -120 and 120, three at -240, 0 and 240.
        // With no links the loop makes nothing.
        const float x = (static_cast<float>(i) - (static_cast<float>(links.size()) - 1.0f) / 2.0f) * 240.0f;
        ui::button("openLink" + links[i].name, root, ui::centred({x, -190.0f}, {220.0f, 60.0f}),
                   links[i].caption, [m = Handle<MainMenu>(menu), url = links[i].url] {
                       if (m) m->openLink(url);
                   });
    }

    opener(menu, root, &MainMenu::ExitDialogue, "ExitDialogue",
           ui::at({0.0f, 1.0f}, {110.0f, -45.0f}, {180.0f, 60.0f}), "Quit", "close");
    // The two sound switches share one place: exactly one of them shows at a time. Each is a holder
    // (what the menu shows and hides) around the button named after the operation it calls.
    const ui::Place soundPlace = ui::at({0.0f, 0.0f}, {120.0f, 50.0f}, {200.0f, 60.0f});
    // The names follow the operation and the captions follow the state: "soundOff" reads "Sound:
    // on", since it is shown while there is sound to turn off.
    GameObject* offHolder = ui::widget("soundOffBtn", root, soundPlace);
    ui::bind(ui::iconButton("soundOff", offHolder, ui::centred({0.0f, 0.0f}, soundPlace.size), "Sound: on",
                            "speaker_on"),
             menu, &MainMenu::soundOff);
    GameObject* onHolder = ui::widget("soundOnBtn", root, soundPlace);
    ui::bind(ui::iconButton("soundOn", onHolder, ui::centred({0.0f, 0.0f}, soundPlace.size), "Sound: off",
                            "speaker_off"),
             menu, &MainMenu::soundOn);
    // Until the menu changes it, the switch that reads "Sound: on" is the visible one.
    onHolder->setActive(false);
    menu->soundOffBtn = offHolder;
    menu->soundOnBtn = onHolder;

    buildMenuPromotion(root);
    // The button is built here among the menu's widgets, below the panels, and kept because the
    // spin wheel's panel needs it later.
    Button* spinOpener = buildSpinWheelButton(root);

    // Panels come after the menu's widgets so that they are drawn above them.
    buildReward(menu, root);
    buildShop(menu, root);
    buildSettings(menu, root);
    buildExit(menu, root);
    buildDailyRewardPanel(root);
    buildSpinWheelPanel(root, spinOpener);
    // Built last, so that it covers the panels as well as the menu.
    menu->LoadingScreen =
        ui::loadingScreen("LoadingScreen", root, std::string(sceneName(Scenes::PlayerSelection)));
}

}  // namespace br
