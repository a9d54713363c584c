/*
 * Shows a vehicle's chosen tyres, spoiler, decals and paint by activating one variant of each set
 * and colouring its materials. Enabling it loads the saved choices under keys built from playerID.
 * The update methods display the active ids without saving, the buy methods also store them, and
 * the check methods go back to what is stored.
 */
#include "garage/player_customization.h"

#include "platform/core/runtime.h"
#include "platform/render/material.h"
#include "progress/keys.h"

namespace br {
namespace {

PrefStore& store() { return Runtime::current().prefs(); }

}  // namespace

Handle<PlayerCustomization>& PlayerCustomization::instance() {
    return Runtime::current().local<Handle<PlayerCustomization>>();
}

void showOnly(const std::vector<Handle<GameObject>>& variants, int32_t index) {
    // An index that matches no entry, such as -1, hides every variant.
    for (size_t i = 0; i < variants.size(); ++i)
        if (GameObject* g = variants[i].get()) g->setActive(static_cast<int32_t>(i) == index);
}

void PlayerCustomization::onEnable() {
    // The vehicle enabled last becomes the shared instance.
    instance() = Handle<PlayerCustomization>(this);
    checkTyres();
    checkSpoilers();
    checkDecals();
    applySavedColor();
}

void PlayerCustomization::showTyre(int32_t index) {
    // Each wheel has its own list of models, and the same index is shown on all of them.
    for (const TyresModel& wheel : tyres) showOnly(wheel.Models, index);
}

void PlayerCustomization::checkTyres() {
    activeTyresID = store().getInt(keys::playerTyres(playerID), 0);
    showTyre(activeTyresID);
}

void PlayerCustomization::checkSpoilers() {
    const std::string key = keys::playerSpoilers(playerID);
    // A missing key differs from a stored 0: with no choice saved, -1 hides all spoilers, while a
    // stored 0 shows the first one.
    activeSpoilerID = store().hasKey(key) ? store().getInt(key, 0) : -1;
    showOnly(spoilers, activeSpoilerID);
    // The id returns to 0 after the display is done, so later code has a valid item number
    // although nothing is shown.
    if (activeSpoilerID < 0) activeSpoilerID = 0;
}

void PlayerCustomization::checkDecals() {
    const std::string key = keys::playerDecals(playerID);
    activeDecalsID = store().hasKey(key) ? store().getInt(key, 0) : -1;
    showOnly(decals, activeDecalsID);
    if (activeDecalsID < 0) activeDecalsID = 0;
}

void PlayerCustomization::updateTyres() { showTyre(activeTyresID); }
void PlayerCustomization::updateSpoilers() { showOnly(spoilers, activeSpoilerID); }
void PlayerCustomization::updateDecals() { showOnly(decals, activeDecalsID); }

void PlayerCustomization::buyTyres() {
    updateTyres();
    // Stores the choice and the ownership separately; no coins are taken here.
    store().setInt(keys::playerTyres(playerID), activeTyresID);
    store().setInt(keys::tyrePurchased(playerID, activeTyresID), keys::kOwned);
}

void PlayerCustomization::buySpoilers() {
    updateSpoilers();
    store().setInt(keys::playerSpoilers(playerID), activeSpoilerID);
    store().setInt(keys::spoilerPurchased(playerID, activeSpoilerID), keys::kOwned);
}

void PlayerCustomization::buyDecals() {
    updateDecals();
    store().setInt(keys::playerDecals(playerID), activeDecalsID);
    store().setInt(keys::decalsPurchased(playerID, activeDecalsID), keys::kOwned);
}

void PlayerCustomization::applyColor(int32_t index) {
    // Index 0, a negative index or one past the end gives defaultColor. With five palette entries,
    // 1 to 4 pick from the palette and 5 falls back.
    Color c = index > 0 && static_cast<size_t>(index) < palette.size() ? palette[static_cast<size_t>(index)]
                                                                       : defaultColor;
    for (auto& m : paint)
        if (m) m->setColor(c);
}

void PlayerCustomization::applySavedColor() { applyColor(store().getInt(keys::playerColor(playerID), 0)); }

}  // namespace br
