/*
 * Builds two garage panels out of UI widgets: a customization shop over the vehicle stand and a
 * prize-wheel dialogue. Each is an inactive object tree whose logic sits in one component
 * (Customization, DemoWHEELS); the builders create the widgets, store them in that component's
 * fields and connect buttons to its methods. Callbacks that outlive a builder hold handles and
 * test them before use, so a destroyed object makes them do nothing. In the shop, the item's
 * position in its content list is the one key shared by button, callback and highlight. Two small
 * components repaint tabs and item frames on each update from the current state, so clicks need
 * not keep the highlights in step.
 */
#include "scenes/garage_panels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/game_clips.h"
#include "frontend/player_selection.h"
#include "garage/customization.h"
#include "garage/demo_wheels.h"
#include "garage/garage_orbit.h"
#include "garage/player_customization.h"
#include "garage/tuning_panel.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "scenes/garage_content.h"
#include "scenes/ui_helpers.h"

namespace br {
namespace {

using ui::at;

// The bar made by bar() is 1120 by 136, so these leave 10 units at each side and 16 above and
// below the items. Change the sizes together.
constexpr float kItemH = 104.0f, kGap = 14.0f, kBarInside = 1100.0f;

// The category tab whose bar (or panel) shows is marked in the accent colour, however it was opened.
class TabMarks : public Component {
  public:
    struct Tab {
        Handle<Image> image;
        // A null or destroyed object counts as hidden, so its tab falls back to the plain button
        // colour.
        Handle<GameObject> shows;
    };
    std::vector<Tab> tabs;

    void update() override {
        for (const Tab& t : tabs) {
            Image* img = t.image.get();
            GameObject* g = t.shows.get();
            if (img)
                img->color = g && g->activeSelf() ? Color(ui::colors::accent) : Color(ui::colors::button);
        }
    }
};

// One item button of a bar: its first child is the price label, then its name; item 0 is free.
GameObject* itemButton(const std::string& name, GameObject* bar, size_t index, size_t count,
                       const std::string& caption, Color color, std::function<void()> choose) {
    const float n = static_cast<float>(count);
    // Items are 150 wide until they no longer fit, then share the width evenly. Six would get
    // (1100 - 70) / 6 = 171.7 and are capped at 150; seven get (1100 - 84) / 7 = 145.1.
    const float itemW = std::min(150.0f, (kBarInside - kGap * (n - 1.0f)) / n);
    // Offsets are taken from the bar's centre, so the row stays centred for any count. Four items
    // of 150 stand 164 apart, at -246, -82, 82 and 246.
    const float x = (static_cast<float>(index) - (n - 1.0f) * 0.5f) * (itemW + kGap);
    Button* b = ui::button(name, bar, ui::centred({x, 0.0f}, {itemW, kItemH}), "", std::move(choose), color);
    GameObject* g = b->gameObject();
    // The caption the helper made is the price label: first child, as the shop expects.
    Text* price = g->children().front()->getComponent<Text>();
    price->setText(index == 0 ? "Free" : Customization::kPriceLabel);
    price->fontSize = 20.0f;
    // The helper's caption is switched from filling the button to the fixed strip set below, which
    // leaves room for the name above it.
    g->children().front()->getComponent<RectLayout>()->stretch = false;
    auto* pl = g->children().front()->getComponent<RectLayout>();
    pl->anchor = {0.5f, 0.0f}, pl->offset = {0.0f, 18.0f}, pl->size = {itemW - 10.0f, 28.0f};
    // Positions are those of centres: in a button 104 high the price takes 4 to 32 from the bottom
    // and the name 54 to 94, so the two do not touch.
    Text* label =
        ui::label("Name", g, at({0.5f, 1.0f}, {0.0f, -30.0f}, {itemW - 10.0f, 40.0f}), caption, 22.0f);
    // Light swatches get dark writing.
    if (color.r + color.g + color.b > 2.0f) label->color = price->color = Color{0.1f, 0.1f, 0.12f, 1.0f};
    return g;
}

// Marks the item of each bar that the vehicle on the stand shows.
class ItemMarks : public Component {
  public:
    // Set right after the component is added; while it is empty, or once the shop is gone, the
    // frames are left as they are.
    Handle<Customization> shop;

    void update() override {
        Customization* s = shop.get();
        if (!s) return;
        // The colour comes from the shop, the other three choices from the current
        // PlayerCustomization. Without one they become -1, which clears the frames of those bars.
        PlayerCustomization* pc = PlayerCustomization::instance().get();
        const int32_t none = -1;
        mark(s->UI_ColorsObj, s->activeColor());
        mark(s->UI_TyresObj, pc ? pc->activeTyresID : none);
        mark(s->UI_SpoilersObj, pc ? pc->activeSpoilerID : none);
        mark(s->UI_DecalsObj, pc ? pc->activeDecalsID : none);
    }

  private:
    // A frame round the item, white on dark swatches and dark on light ones (as their writing).
    static void mark(const std::vector<Handle<GameObject>>& items, int32_t active) {
        for (size_t i = 0; i < items.size(); ++i) {
            GameObject* item = items[i].get();
            Image* img = item ? item->getComponent<Image>() : nullptr;
            if (!img) continue;
            // Read on each update because the factory swatch can change colour after the bars are
            // built. A sum of 0.9 + 0.8 + 0.2 = 1.9 gets a white frame, 0.9 + 0.8 + 0.4 = 2.1 a
            // dark one. Keep the limit equal to the one in itemButton, or frame and writing will
            // disagree.
            const Color c = img->color;
            // The index is compared as a signed number, so -1 matches no item. The width is
            // written for unchosen items too, which removes the frame from the previous choice.
            img->outline = static_cast<int64_t>(i) == active ? 5.0f : 0.0f;
            img->outlineColor = c.r + c.g + c.b > 2.0f ? Color{0.1f, 0.1f, 0.12f, 1.0f} : Color::white();
        }
    }
};

GameObject* bar(const char* name, GameObject* shop) {
    // Above the bottom banner's band.
    return ui::panel(name, shop, at({0.5f, 0.0f}, {60.0f, 172.0f}, {1120.0f, 136.0f}),
                     Color{0.08f, 0.09f, 0.11f, 0.82f});
}

// A camera view of the stand: from `eye`, looking at `target` (world).
GameObject* view(const char* name, glm::vec3 eye, glm::vec3 target) {
    GameObject* g = GameObject::create(name);
    // The position has to be set before the aim, since the direction to the target depends on
    // where the object stands.
    g->transform().setPosition(eye);
    g->transform().lookAt(target);
    return g;
}

// Makes one row of the tuning panel and returns its slider for the caller to store. The caption
// spans 15 to 225 from the left edge and the slider 240 to 600, inside the panel's 620. No range
// or value is set here.
Slider* slider(const char* name, const char* caption, GameObject* panel, float y) {
    ui::label(std::string(name) + "Caption", panel, at({0.0f, 1.0f}, {120.0f, y}, {210.0f, 40.0f}), caption,
              22.0f);
    GameObject* g = ui::widget(name, panel, at({0.0f, 1.0f}, {420.0f, y}, {360.0f, 36.0f}));
    return g->addComponent<Slider>();
}

// Hands the panel back through `tuningPanel` so the shop can list it beside the bars as a fifth
// thing a tab may show. The sliders and the readout reach TuningPanel through its fields, the two
// buttons through bound methods.
void buildTuning(GameObject* shopPanel, GameObject*& tuningPanel) {
    GameObject* panel =
        ui::panel("TuningPanel", shopPanel, at({1.0f, 0.5f}, {-320.0f, -40.0f}, {620.0f, 420.0f}));
    tuningPanel = panel;
    ui::label("Title", panel, at({0.5f, 1.0f}, {0.0f, -36.0f}, {500.0f, 50.0f}), "WHEEL TUNING", 32.0f);
    auto* tp = panel->addComponent<TuningPanel>();
    tp->wheelRadius = slider("wheelRadius", "Tyre size", panel, -100.0f);
    tp->wheelOfset = slider("wheelOfset", "Rim offset", panel, -160.0f);
    tp->springLength = slider("springLength", "Spring travel", panel, -220.0f);
    tp->springStrength = slider("springStrength", "Spring strength", panel, -280.0f);
    tp->readout = ui::label("readout", panel, at({0.5f, 0.0f}, {0.0f, 100.0f}, {600.0f, 34.0f}), "", 18.0f);
    ui::bind(
        ui::button("SetDefaults", panel, at({0.5f, 0.0f}, {-130.0f, 46.0f}, {220.0f, 60.0f}), "DEFAULTS"), tp,
        &TuningPanel::SetDefaults);
    ui::bind(ui::button("SaveSetting", panel, at({0.5f, 0.0f}, {130.0f, 46.0f}, {220.0f, 60.0f}), "SAVE", {},
                        ui::colors::chosen),
             tp, &TuningPanel::SaveSetting);
    panel->setActive(false);
}

// A purchase panel that its own button closes.
GameObject* notice(const char* name, GameObject* shop, const char* message) {
    // The dialogue helper returns the inner box, while its parent is what gets shown and hidden.
    // The parent is therefore what OK closes and what the caller receives; toggling the box alone
    // would leave the parent active.
    GameObject* box = ui::dialogue(name, shop, {560.0f, 280.0f});
    ui::label("Message", box, at({0.5f, 0.65f}, {0.0f, 0.0f}, {500.0f, 80.0f}), message, 34.0f);
    ui::button("Close", box, at({0.5f, 0.0f}, {0.0f, 64.0f}, {220.0f, 64.0f}), "OK",
               ui::closes(box->parent()));
    box->parent()->setActive(false);
    return box->parent();
}

}  // namespace

// Builds the whole shop under one inactive panel, then registers on the two events of `sel` that
// open and close it. The raw pointers serve only during building; the listeners work through
// handles.
void buildGarageShop(PlayerSelection& sel, garageOrbit* orbit,
                     const std::vector<std::shared_ptr<Material>>& paints) {
    const GarageContent& garage = garageContent();
    GameObject* panel = ui::fullWidget("Customization", nullptr);
    panel->setActive(false);
    auto* shop = panel->addComponent<Customization>();
    shop->allColors = garage.palette;
    // One entry per material, in the order given, so a vehicle's place in the list also finds its
    // paint. Skipping an entry would shift the ones after it.
    for (const auto& m : paints) shop->Players.push_back(playerStats{{m}});

    ui::label("Title", panel, at({0.5f, 1.0f}, {0.0f, -135.0f}, {500.0f, 60.0f}), "GARAGE", 40.0f);
    Button* back = ui::iconButton("backBtn", panel, at({0.0f, 1.0f}, {90.0f, -45.0f}, {150.0f, 60.0f}),
                                  "BACK", "arrow_left");
    ui::bind(back, shop, &Customization::backBtn);

    // The bars; the tab buttons show one at a time.
    GameObject* bars[] = {bar("colorBar", panel), bar("tyreBar", panel), bar("spoilerBar", panel),
                          bar("decalBar", panel)};
    shop->colorBar = bars[0];
    shop->tyreBar = bars[1];
    GameObject* tuning = nullptr;
    buildTuning(panel, tuning);
    // Captured by value in the item callbacks in place of the raw pointer, so a click after the
    // shop is destroyed has no effect.
    Handle<Customization> h(shop);
    // The loop index becomes the button's name, its place in the list and the id passed on a
    // click: palette entry 3 is "colorItem3", captioned "Paint 3", and calls updateColor(3).
    // ItemMarks compares the same index, so the list must keep the palette's order without gaps.
    for (size_t i = 0; i < garage.palette.size(); ++i)
        shop->UI_ColorsObj.emplace_back(
            itemButton("colorItem" + std::to_string(i), bars[0], i, garage.palette.size(),
                       i == 0 ? "Factory" : "Paint " + std::to_string(i), garage.palette[i], [h, i] {
                           if (h) h->updateColor(static_cast<int32_t>(i));
                       }));
    // The factory swatch takes the colour of the vehicle on the stand when the shop opens.
    shop->defaultColor = shop->UI_ColorsObj.front()->getComponent<Image>();
    // Tyres, spoilers and decals follow the same index rule as the paints, but with a neutral
    // button colour and names from the content.
    for (size_t i = 0; i < garage.tyres.size(); ++i)
        shop->UI_TyresObj.emplace_back(itemButton("tyreItem" + std::to_string(i), bars[1], i,
                                                  garage.tyres.size(), garage.tyres[i].name,
                                                  ui::colors::button, [h, i] {
                                                      if (h) h->updateTyres(static_cast<int32_t>(i));
                                                  }));
    for (size_t i = 0; i < garage.spoilers.size(); ++i)
        shop->UI_SpoilersObj.emplace_back(itemButton("spoilerItem" + std::to_string(i), bars[2], i,
                                                     garage.spoilers.size(), garage.spoilers[i].name,
                                                     ui::colors::button, [h, i] {
                                                         if (h) h->updateSpoiler(static_cast<int32_t>(i));
                                                     }));
    for (size_t i = 0; i < garage.decals.size(); ++i)
        shop->UI_DecalsObj.emplace_back(itemButton("decalItem" + std::to_string(i), bars[3], i,
                                                   garage.decals.size(), garage.decals[i].name,
                                                   ui::colors::button, [h, i] {
                                                       if (h) h->updateDecals(static_cast<int32_t>(i));
                                                   }));

    // The buy buttons share one place just above the bars (at most one shows), clear of every item.
    const ui::Place buyPlace = at({1.0f, 0.0f}, {-170.0f, 290.0f}, {260.0f, 70.0f});
    // Pairs each button with the method it calls and the field that stores it. Pointers to members
    // let one loop handle all four categories.
    struct Buy {
        const char* name;
        void (Customization::*op)();
        Handle<GameObject> Customization::*field;
    };
    for (const Buy& b : {Buy{"buyColorsBtn", &Customization::buyColor, &Customization::buyColorsBtn},
                         Buy{"buyTyresBtn", &Customization::buyTyres, &Customization::buyTyresBtn},
                         Buy{"buySpoilerBtn", &Customization::buySpoiler, &Customization::buySpoilerBtn},
                         Buy{"buyDecalsBtn", &Customization::buyDecals, &Customization::buyDecalsBtn}}) {
        // Centred 290 up and 70 high, the button starts at 255, which is 15 above the bars' top
        // edge at 172 + 68 = 240.
        Button* button = ui::button(b.name, panel, buyPlace, "BUY  100 COINS", {}, ui::colors::accent);
        ui::bind(button, shop, b.op);
        button->gameObject()->setActive(false);
        shop->*b.field = button->gameObject();
    }

    // Category tabs down the left side: each selects its camera view and shows its own bar.
    struct Tab {
        const char* name;
        const char* caption;
        const char* icon;
        void (Customization::*op)();
        int bar;  // -1: the tuning panel
    };
    const Tab tabs[] = {{"colors", "PAINT", "paint", &Customization::colors, 0},
                        {"tyres", "TYRES", "tyre", &Customization::tyres, 1},
                        {"Spoilers", "SPOILERS", "spoiler", &Customization::Spoilers, 2},
                        {"Decals", "DECALS", "decal", &Customization::Decals, 3},
                        {"engines", "TUNING", "wrench", &Customization::engines, -1}};
    // The four bars keep their array order at 0 to 3 and the tuning panel comes last at 4; the
    // tabs' `bar` values rely on this order.
    std::vector<Handle<GameObject>> shown;
    for (GameObject* b : bars) shown.emplace_back(b);
    shown.emplace_back(tuning);
    panel->addComponent<ItemMarks>()->shop = shop;
    auto* marks = panel->addComponent<TabMarks>();
    for (size_t i = 0; i < std::size(tabs); ++i) {
        const Tab& t = tabs[i];
        // Tabs are 62 high and 76 apart, which leaves 14 between them; the five centres run from
        // 122 to 426 below the top edge.
        Button* b = ui::iconButton(
            t.name, panel,
            at({0.0f, 1.0f}, {115.0f, -122.0f - 76.0f * static_cast<float>(i)}, {200.0f, 62.0f}), t.caption,
            t.icon);
        ui::bind(b, shop, t.op);
        // A `bar` of -1 is turned into the last place, here 5 - 1 = 4, the tuning panel. Anything
        // added to `shown` must go before that panel.
        const size_t which = t.bar < 0 ? shown.size() - 1 : static_cast<size_t>(t.bar);
        // Runs besides the shop method bound above. The list is copied into the listener because
        // the local one ends with this function. Each entry is set either way, so opening one
        // closes the others, and a second click on the same tab leaves it open.
        b->addListener([shown, which] {
            for (size_t k = 0; k < shown.size(); ++k)
                if (GameObject* g = shown[k].get()) g->setActive(k == which);
        });
        marks->tabs.push_back({b->gameObject()->getComponent<Image>(), shown[which]});
    }
    // The tuning panel was already switched off by buildTuning, so after this nothing in the
    // category area shows until something opens it.
    for (GameObject* b : bars) b->setActive(false);

    shop->insufficentCash = notice("insufficentCash", panel, "NOT ENOUGH COINS");
    shop->successfullyPurchased = notice("successfullyPurchased", panel, "PURCHASED!");

    // Views around the stand, the vehicle's front towards +z.
    shop->cameraColorPosition = view("cameraColorPosition", {5.6f, 2.6f, 6.4f}, {0.0f, 1.0f, 0.0f});
    shop->cameraTyrePosition = view("cameraTyrePosition", {5.8f, 1.3f, 4.6f}, {0.6f, 0.7f, 1.0f});
    // With the front towards +z, the negative z puts this view behind the vehicle, looking down
    // from a height of 3.6 to 1.4.
    shop->cameraSpoilerPosition = view("cameraSpoilerPosition", {-4.6f, 3.6f, -6.6f}, {0.0f, 1.4f, -1.2f});
    shop->cameraDecalsPosition = view("cameraDecalsPosition", {8.6f, 1.8f, 0.6f}, {0.0f, 1.2f, 0.0f});

    // Opening stops the glide home and the orbit; closing lets the orbit pick up where the shop left
    // the camera (the glide home would pull against it).
    Handle<PlayerSelection> self(&sel);
    Handle<GameObject> shopPanel(panel);
    Handle<garageOrbit> cam(orbit);
    // Each handle is tested by itself, so the panel still opens when there is no orbit or the
    // vehicles are gone. The selection's vehicles stay hidden until the closing listener below
    // shows them again.
    sel.onCustomization.add(panel, [self, shopPanel, cam] {
        if (PlayerSelection* s = self.get()) {
            s->defaultPosition = false;
            if (GameObject* vehicles = s->PlayersAll.get()) vehicles->setActive(false);
        }
        if (garageOrbit* o = cam.get()) o->setOrbiting(false);
        if (GameObject* p = shopPanel.get()) p->setActive(true);
    });
    sel.backtoPlayerSelection.add(panel, [self, shopPanel, cam] {
        if (GameObject* p = shopPanel.get()) p->setActive(false);
        if (PlayerSelection* s = self.get()) {
            if (GameObject* vehicles = s->PlayersAll.get()) vehicles->setActive(true);
            // The glide is held off only when an orbit exists to take over the camera; without one
            // the flag keeps the value it has.
            if (cam.get()) s->defaultPosition = false;
        }
        if (garageOrbit* o = cam.get()) o->setOrbiting(true);
    });
}

Button* buildSpinWheelButton(GameObject* parent) {
    return ui::button("openSpinner", parent, at({1.0f, 0.0f}, {-140.0f, 50.0f}, {240.0f, 64.0f}),
                      "Spin wheel", {}, ui::colors::accent);
}

// Builds the dialogue with the wheel on the left and a column of texts and buttons on the right,
// and fills the fields of DemoWHEELS as it goes. A null `opener` just means that no button here
// opens the panel.
void buildSpinWheelPanel(GameObject* parent, Button* opener) {
    const GarageContent& garage = garageContent();
    // Wide enough that the right-hand column stands beside the small banners' bands, the wheel left of it;
    // the column's top and bottom rows keep inside the height the bands leave free.
    GameObject* box = ui::dialogue("spinnerObj", parent, {1260.0f, 620.0f});
    // The logic sits on the dialogue's parent, the object that is switched on and off, and is also
    // given that object as `spinnerObj`.
    GameObject* spinner = box->parent();
    auto* demo = spinner->addComponent<DemoWHEELS>();
    demo->spinnerObj = spinner;
    ui::label("Title", box, at({1.0f, 1.0f}, {-180.0f, -100.0f}, {340.0f, 56.0f}), "SPIN THE WHEEL", 36.0f);

    // The wheel spans 30 to 530 from the left edge, and the column takes 910 to 1250 of the box's
    // 1260, so a wheel up to 380 wider on that side would still clear it.
    GameObject* wheelObj =
        ui::widget("prizeWheel", box, at({0.0f, 0.5f}, {280.0f, -10.0f}, {500.0f, 500.0f}));
    auto* wheel = wheelObj->addComponent<SpinWheel>();
    wheel->prizes = garage.prizes;
    wheel->spinDuration = garage.spinSeconds;
    auto* tick = wheelObj->addComponent<AudioSource>();
    // The source is not to sound by itself at start; the wheel receives it together with the click
    // clip for its ticks.
    tick->playOnAwake = false;
    wheel->tickSource = tick;
    wheel->tickClip = gameClip(clips::kClick);
    demo->prizeWheel = wheel;

    ui::label("Won", box, at({1.0f, 1.0f}, {-180.0f, -165.0f}, {340.0f, 40.0f}), "Re-spin winnings", 26.0f);
    demo->rewardText =
        ui::label("rewardText", box, at({1.0f, 1.0f}, {-180.0f, -220.0f}, {340.0f, 60.0f}), "0", 48.0f);
    GameObject* icon =
        ui::panel("RewardIcon", box, at({1.0f, 1.0f}, {-320.0f, -220.0f}, {46.0f, 46.0f}), ui::colors::bar);
    icon->setActive(false);
    demo->RewardIcon = icon;
    // A burst of coins beside the total while a prize shows.
    GameObject* coins =
        ui::widget("coinsParticles", box, at({1.0f, 1.0f}, {-180.0f, -280.0f}, {340.0f, 50.0f}));
    // Seven coins stand 50 apart from -150 to 150, with even ones 6 below the middle and odd ones
    // 6 above, for a zigzag that fits the 340 width.
    for (int i = 0; i < 7; ++i)
        ui::panel("Coin", coins,
                  at({0.5f, 0.5f}, {-150.0f + 50.0f * static_cast<float>(i), (i % 2) * 12.0f - 6.0f},
                     {26.0f, 26.0f}),
                  ui::colors::bar);
    coins->setActive(false);
    demo->coinsParticles = coins;

    Button* spin = ui::button("uiSpinButton", box, at({1.0f, 0.0f}, {-180.0f, 262.0f}, {340.0f, 84.0f}),
                              "SPIN FREE", {}, ui::colors::accent);
    demo->uiSpinButton = spin;
    // The button's caption is its first child; a child put in front of it would make this pick up
    // the wrong object.
    demo->uiSpinButtonText = spin->gameObject()->children().front()->getComponent<Text>();
    Button* claim = ui::button("claimBtn", box, at({1.0f, 0.0f}, {-180.0f, 168.0f}, {340.0f, 70.0f}), "CLAIM",
                               {}, ui::colors::chosen);
    ui::bind(claim, demo, &DemoWHEELS::claimBtn);
    demo->claimButton = claim->gameObject();
    // The three buttons stack without touching: this one spans 54 to 114 from the bottom, claim
    // 133 to 203 and spin 220 to 304.
    Button* noThanks =
        ui::button("noThanksBtn", box, at({1.0f, 0.0f}, {-180.0f, 84.0f}, {340.0f, 60.0f}), "NO THANKS");
    ui::bind(noThanks, demo, &DemoWHEELS::spinnerOff);
    demo->noThanksBtn = noThanks->gameObject();
    Button* close = ui::button("spinnerOff", box, at({1.0f, 1.0f}, {-50.0f, -40.0f}, {60.0f, 56.0f}), "X");
    // Shares its method with the no-thanks button, so both ways out run the same closing code.
    ui::bind(close, demo, &DemoWHEELS::spinnerOff);
    spinner->setActive(false);
    if (opener)
        opener->addListener([h = Handle<GameObject>(spinner)] {
            if (h) h->setActive(true);
        });
}

}  // namespace br
