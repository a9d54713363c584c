/*
 * Turns shop button presses into previews, ownership checks against the preference store and coin
 * payments. Each update method shows the chosen item, then either saves it as the vehicle's choice
 * or reveals that category's buy button, whose buy method charges for it. Paint is handled here,
 * by recolouring the materials in Players and remembering the pick in activeColorID, while tyres,
 * spoilers and decals are passed on to PlayerCustomization. follow() sets the four position flags,
 * and update() reads them to decide where the camera goes.
 */
#include "garage/customization.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "audio/sound_manager.h"
#include "frontend/player_selection.h"
#include "garage/player_customization.h"
#include "platform/core/find.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "progress/keys.h"
#include "progress/save_data.h"

namespace br {
namespace {

PrefStore& store() { return Runtime::current().prefs(); }

// A handle that resolves to null is skipped, so callers need no check of their own.
void setActive(const Handle<GameObject>& h, bool on) {
    if (GameObject* g = h.get()) g->setActive(on);
}

// A key that was never written reads as 0, and just the exact value kOwned counts as bought.
bool owned(const std::string& key) { return store().getInt(key, 0) == keys::kOwned; }

}  // namespace

// Runs at every opening because palette entry 0 and the price labels depend on the vehicle on the
// stand.
void Customization::onEnable() {
    colors();
    // Item 0 of the palette is always the factory paint of the vehicle on the stand.
    if (auto* vehicle = findObjectOfType<PlayerCustomization>()) {
        if (Image* swatch = defaultColor.get()) swatch->color = vehicle->defaultColor;
        // Writing allColors[0] needs an element to exist, so an empty palette gets one first.
        if (allColors.empty()) allColors.push_back(vehicle->defaultColor);
        allColors[0] = vehicle->defaultColor;
    }
    setActive(buyColorsBtn, false);
    setActive(buyTyresBtn, false);
    isColorPurchased();
    isTyrePurchased();
    isSpoilerPurchased();
    isDecalPurchased();
    onStart();
}

void Customization::onDisable() {
    if (PlayerSelection* sel = PlayerSelection::instance().get()) sel->defaultPosition = true;
}

// Each flag comes from its own comparison with v, so no two can be true together; View::None would
// clear all four and leave the camera where it is.
void Customization::follow(View v) {
    colorPosition = v == View::Color;
    tyrePosition = v == View::Tyre;
    spoilerPosition = v == View::Spoiler;
    decalsPosition = v == View::Decals;
}

GameObject* Customization::followedView() const {
    if (colorPosition) return cameraColorPosition.get();
    if (tyrePosition) return cameraTyrePosition.get();
    if (spoilerPosition) return cameraSpoilerPosition.get();
    if (decalsPosition) return cameraDecalsPosition.get();
    return nullptr;
}

void Customization::update() {
    PlayerSelection* sel = PlayerSelection::instance().get();
    GameObject* camera = sel ? sel->mainCamera.get() : nullptr;
    GameObject* view = followedView();
    if (!camera || !view) return;
    // The blend follows the time scale per frame. At scale 1, t is 0.5, so a camera 8 units away
    // is 4, 2 and then 1 unit away after three frames. At scale 0 it stands still, and from scale
    // 2 upwards the clamp makes it land on the view at once instead of overshooting.
    const float t = std::clamp(Time::timeScale() * kCameraRate, 0.0f, 1.0f);
    Transform& c = camera->transform();
    const Transform& v = view->transform();
    c.setPosition(glm::mix(c.position(), v.position(), t));
    // Normalised linear blend along the shorter arc.
    glm::quat from = c.rotation(), to = v.rotation();
    // q and -q are the same rotation, but a negative dot product would send the blend the long way
    // round, so the target's sign is flipped. The blend also shortens the quaternion, hence the
    // normalize below.
    if (glm::dot(from, to) < 0.0f) to = -to;
    c.setRotation(glm::normalize(from * (1.0f - t) + to * t));
}

void Customization::hideBuyButtons(bool all) {
    setActive(buyColorsBtn, false);
    setActive(buyTyresBtn, false);
    if (!all) return;
    setActive(buySpoilerBtn, false);
    setActive(buyDecalsBtn, false);
}

// Changing category withdraws the pending offer but not the preview: an unbought item stays on the
// vehicle, and has to be chosen again to bring its buy button back.
void Customization::colors() {
    follow(View::Color);
    hideBuyButtons(true);
}

void Customization::tyres() {
    follow(View::Tyre);
    hideBuyButtons(true);
}

void Customization::Spoilers() {
    follow(View::Spoiler);
    hideBuyButtons(true);
}

void Customization::Decals() {
    follow(View::Decals);
    hideBuyButtons(true);
}

void Customization::engines() {
    follow(View::Spoiler);
    hideBuyButtons(false);
}

// The result points into Players, so it must not be kept across a change to that vector.
const playerStats* Customization::currentVehicle() const {
    PlayerSelection* sel = PlayerSelection::instance().get();
    if (!sel || sel->current < 0 || static_cast<size_t>(sel->current) >= Players.size()) return nullptr;
    return &Players[static_cast<size_t>(sel->current)];
}

// Recolours without saving, which lets previews, purchases and backBtn() share it. An index
// outside the palette is ignored: with 5 colours, 5 does nothing. The materials are shared
// pointers, so whatever else uses one of them changes colour too.
void Customization::paint(int32_t colorID) {
    const playerStats* vehicle = currentVehicle();
    if (!vehicle || colorID < 0 || static_cast<size_t>(colorID) >= allColors.size()) return;
    for (auto& m : vehicle->playerMat)
        if (m) m->setColor(allColors[static_cast<size_t>(colorID)]);
}

void Customization::updateColor(int32_t colorID) {
    playBtnSound();
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    const int32_t id = vehicle ? vehicle->playerID : 0;
    if (colorID == 0 || owned(keys::colorPurchased(id, colorID))) {
        setActive(buyColorsBtn, false);
        if (vehicle) store().setInt(keys::playerColor(id), colorID);
    } else {
        setActive(buyColorsBtn, true);
    }
    paint(colorID);
    // Recorded for bought and unbought colours alike, because buyColor() takes no argument and
    // charges for this one.
    activeColorID = colorID;
}

void Customization::updateTyres(int32_t tyresID) {
    playBtnSound();
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    if (!vehicle) return;
    // updateTyres() on the vehicle takes no argument, so the id has to be stored there first.
    vehicle->activeTyresID = tyresID;
    vehicle->updateTyres();
    const bool free = tyresID == 0 || owned(keys::tyrePurchased(vehicle->playerID, tyresID));
    setActive(buyTyresBtn, !free);
    if (free) store().setInt(keys::playerTyres(vehicle->playerID), tyresID);
}

// An unbought item is shown but not saved. If vehicle 2 previews spoiler 3 without owning it, the
// buy button appears and the saved spoiler keeps its earlier value, ready for backBtn().
void Customization::updateSpoiler(int32_t SpoilerID) {
    playBtnSound();
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    if (!vehicle) return;
    vehicle->activeSpoilerID = SpoilerID;
    vehicle->updateSpoilers();
    const bool free = SpoilerID == 0 || owned(keys::spoilerPurchased(vehicle->playerID, SpoilerID));
    setActive(buySpoilerBtn, !free);
    if (free) store().setInt(keys::playerSpoilers(vehicle->playerID), SpoilerID);
}

void Customization::updateDecals(int32_t DecalsID) {
    playBtnSound();
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    if (!vehicle) return;
    vehicle->activeDecalsID = DecalsID;
    vehicle->updateDecals();
    const bool free = DecalsID == 0 || owned(keys::decalsPurchased(vehicle->playerID, DecalsID));
    setActive(buyDecalsBtn, !free);
    if (free) store().setInt(keys::playerDecals(vehicle->playerID), DecalsID);
}

// A balance of exactly kPrice is enough: 100 coins become 0, while 99 are left alone. The coins
// are already deducted when this returns true.
bool Customization::pay() {
    SaveData& save = SaveData::Instance();
    if (save.Coins() < kPrice) {
        setActive(insufficentCash, true);
        return false;
    }
    save.setCoins(save.Coins() - kPrice);
    return true;
}

void Customization::buyColor() {
    // The price and the item reach the save together, or neither does.
    SaveData::Group purchase;
    if (!pay()) return;
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    const int32_t id = vehicle ? vehicle->playerID : 0;
    paint(activeColorID);
    store().setInt(keys::playerColor(id), activeColorID);
    store().setInt(keys::colorPurchased(id, activeColorID), keys::kOwned);
    setActive(buyColorsBtn, false);
    setActive(successfullyPurchased, true);
    // The labels are read back from the store, so this must follow the write of the ownership key
    // or the item would still show its price.
    isColorPurchased();
}

void Customization::buyTyres() {
    SaveData::Group purchase;
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    // The vehicle is tested before pay(), and || stops at the first true operand, so no coins are
    // taken when there is no vehicle to receive the item.
    if (!vehicle || !pay()) return;
    vehicle->buyTyres();
    setActive(buyTyresBtn, false);
    setActive(successfullyPurchased, true);
    isTyrePurchased();
}

void Customization::buySpoiler() {
    SaveData::Group purchase;
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    if (!vehicle || !pay()) return;
    vehicle->buySpoilers();
    setActive(buySpoilerBtn, false);
    setActive(successfullyPurchased, true);
    isSpoilerPurchased();
}

void Customization::buyDecals() {
    SaveData::Group purchase;
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    if (!vehicle || !pay()) return;
    vehicle->buyDecals();
    setActive(buyDecalsBtn, false);
    setActive(successfullyPurchased, true);
    isDecalPurchased();
}

// The position in items doubles as the item id, so the buttons must stay in id order: for vehicle
// 2, items[3] is looked up with key(2, 3). A missing button or label is skipped without shifting
// the ids of those after it.
void Customization::refreshLabels(const std::vector<Handle<GameObject>>& items,
                                  std::string (*key)(int32_t, int32_t)) {
    PlayerCustomization* vehicle = PlayerCustomization::instance().get();
    if (!vehicle) return;
    for (size_t i = 1; i < items.size(); ++i) {
        GameObject* button = items[i].get();
        if (!button || button->children().empty()) continue;
        Text* label = button->children().front()->getComponent<Text>();
        if (!label) continue;
        label->setText(owned(key(vehicle->playerID, static_cast<int32_t>(i))) ? kPurchasedLabel
                                                                              : kPriceLabel);
    }
}

void Customization::isColorPurchased() { refreshLabels(UI_ColorsObj, &keys::colorPurchased); }
void Customization::isTyrePurchased() { refreshLabels(UI_TyresObj, &keys::tyrePurchased); }
void Customization::isSpoilerPurchased() { refreshLabels(UI_SpoilersObj, &keys::spoilerPurchased); }
void Customization::isDecalPurchased() { refreshLabels(UI_DecalsObj, &keys::decalsPurchased); }

// Called by onEnable() rather than once per lifetime, so the visible bar agrees with the colour
// category selected at each opening.
void Customization::onStart() {
    setActive(colorBar, true);
    setActive(tyreBar, false);
}

void Customization::backBtn() {
    playBtnSound();
    // Unbought colours never reach this key through updateColor(), so repainting from it drops the
    // preview. An absent or negative value gives 0, the factory paint.
    if (PlayerCustomization* vehicle = PlayerCustomization::instance().get())
        paint(std::clamp(store().getInt(keys::playerColor(vehicle->playerID), 0), 0, 1 << 20));
    else
        paint(0);
    if (PlayerSelection* sel = PlayerSelection::instance().get()) sel->backtoPlayerSelection.raise();
    if (PlayerCustomization* vehicle = PlayerCustomization::instance().get()) {
        vehicle->checkTyres();
        vehicle->checkSpoilers();
        vehicle->checkDecals();
    }
}

void Customization::playBtnSound() { SoundManager::playButtonClick(); }

}  // namespace br
