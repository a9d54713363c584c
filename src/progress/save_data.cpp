/*
 * Reads and writes the shared progress values straight through the preference store and tells
 * listeners when a balance was written. Outside a Group each currency write raises its event at
 * once; inside one it only sets a flag, which the end of the outermost Group turns into a single
 * event.
 */
#include "progress/save_data.h"

#include "platform/core/runtime.h"
#include "progress/prefs.h"

#include <utility>

namespace br {

SaveData& SaveData::Instance() { return Runtime::current().local<SaveData>(); }

Event<>& SaveData::allCashUpdate() { return Instance().allCashUpdate_; }
Event<>& SaveData::allGemsUpdate() { return Instance().allGemsUpdate_; }

int32_t SaveData::Coins() const { return prefs::get(keys::coins); }
// The store is written before the event is raised, so a listener that reads Coins() sees the new
// balance.
void SaveData::setCoins(int32_t value) {
    prefs::set(keys::coins, value);
    if (groups_ > 0)
        cashChanged_ = true;
    else
        allCashUpdate_.raise();
}

int32_t SaveData::Gems() const { return prefs::get(keys::gems); }
void SaveData::setGems(int32_t value) {
    prefs::set(keys::gems, value);
    if (groups_ > 0)
        gemsChanged_ = true;
    else
        allGemsUpdate_.raise();
}

// Groups may nest: groups_ counts those alive, and each constructor's beginGroup() is matched by
// an endGroup() in the destructor.
SaveData::Group::Group() {
    Runtime::current().prefs().beginGroup();
    ++Instance().groups_;
}

SaveData::Group::~Group() {
    SaveData& save = Instance();
    Runtime::current().prefs().endGroup();
    // An inner group leaves the flags set for the outermost one to raise.
    if (--save.groups_ > 0) return;
    // Raised after the store has written the group, once however often the balance changed in it.
    if (std::exchange(save.cashChanged_, false)) save.allCashUpdate_.raise();
    // The flag is cleared before the event is raised, so a listener that writes the balance again
    // leaves no stale flag behind.
    if (std::exchange(save.gemsChanged_, false)) save.allGemsUpdate_.raise();
}

int32_t SaveData::Level() const { return prefs::get(keys::level); }
void SaveData::setLevel(int32_t value) { prefs::set(keys::level, value); }
int32_t SaveData::LevelRacing() const { return prefs::get(keys::levelRacing); }
void SaveData::setLevelRacing(int32_t value) { prefs::set(keys::levelRacing, value); }
int32_t SaveData::LevelDesert() const { return prefs::get(keys::levelDesert); }
void SaveData::setLevelDesert(int32_t value) { prefs::set(keys::levelDesert, value); }
int32_t SaveData::LevelSnow() const { return prefs::get(keys::levelSnow); }
void SaveData::setLevelSnow(int32_t value) { prefs::set(keys::levelSnow, value); }
int32_t SaveData::ModeID() const { return prefs::get(keys::playMode); }
void SaveData::setModeID(int32_t value) { prefs::set(keys::playMode, value); }
int32_t SaveData::finalPlayer() const { return prefs::get(keys::selectedPlayer); }
void SaveData::setFinalPlayer(int32_t value) { prefs::set(keys::selectedPlayer, value); }

}  // namespace br
