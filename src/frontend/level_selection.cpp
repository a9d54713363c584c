/*
 * Drives the mode and level screens from one table of four panels, each row joining a button
 * container, its button list, a save counter and a play method. start caches and wires the buttons
 * through that table, then LevelsInit sets which of them can be pressed. After that, playMode
 * either opens a level panel, whose buttons call their play method with a level index, or goes
 * straight to level 0. The choice travels on through SaveData and the mode preference.
 */
#include "frontend/level_selection.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "audio/sound_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/services/analytics.h"
#include "progress/prefs.h"
#include "progress/save_data.h"

namespace br {
namespace {

struct InstanceSlot {
    Handle<LevelSelection> instance;
};
// The slot lives in the current Runtime instead of a static variable, so the registered screen
// goes with that Runtime. A later awake replaces the earlier entry.
InstanceSlot& instanceSlot() { return Runtime::current().local<InstanceSlot>(); }

// A handle that resolves to nothing is skipped, so the callers need no null checks of their own.
void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->setActive(active);
}

// The whole name as a decimal integer, or nothing.
std::optional<int32_t> levelNumber(const std::string& name) {
    int32_t v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    // Comparing end with the end of the name rejects trailing text: "12a" parses as 12 but stops
    // at the "a". Text without leading digits and numbers beyond int32_t fail through ec, while
    // "007" is accepted as 7.
    if (ec != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
    return v;
}

// Child `index` of a level button (0: open marker, 2: lock icon), or null with a warning.
GameObject* markerOf(Button& button, size_t index) {
    const auto& children = button.gameObject()->children();
    if (index < children.size()) return children[index].get();
    Log::warning("LevelSelection: level button '" + button.gameObject()->path() + "' has no child " +
                 std::to_string(index) + "; its marker is left alone");
    return nullptr;
}

}  // namespace

LevelSelection* LevelSelection::instance() { return instanceSlot().instance.get(); }

// The rows point at this object's own members, so writing through them changes the real lists, and
// the table must not outlive the screen. A further panel needs a row here to be cached and opened
// like the others.
std::array<LevelSelection::Panel, 4> LevelSelection::panels() {
    return {
        {{&LevelsPanel, &LevelButtons, &SaveData::Level, &LevelSelection::PlayLevel},
         {&LevelsPanelRaceing, &LevelButtonsRaceing, &SaveData::LevelRacing,
          &LevelSelection::PlayLevelRacing},
         {&LevelsPanelDesert, &LevelButtonsDesert, &SaveData::LevelDesert, &LevelSelection::PlayLevelDesert},
         {&LevelsPanelSnow, &LevelButtonsSnow, &SaveData::LevelSnow, &LevelSelection::PlayLevelSnow}}};
}

void LevelSelection::awake() { instanceSlot().instance = this; }

void LevelSelection::start() {
    Time::setTimeScale(1.0f);
    AudioListener::setPaused(false);
    setActive(LoadingScreen, false);
    // Has to run before LevelsInit, which walks the lists filled here; the other way round it
    // would find them empty and set no button's state.
    for (const Panel& p : panels()) cacheButtons(p);
    LevelsInit();
    checkMode();
    prefs::set(keys::phoneCall, 0);
    Analytics::logEvent("LevelSeletion");
}

void LevelSelection::cacheButtons(const Panel& panel) {
    GameObject* container = panel.container->get();
    if (!container) {
        Log::warning("LevelSelection: a level panel container is not set; that panel has no buttons");
        return;
    }
    struct Entry {
        Button* button;
        std::optional<int32_t> number;
    };
    std::vector<Entry> found;
    for (Button* b : container->getComponentsInChildren<Button>(false)) {
        Entry e{b, levelNumber(b->gameObject()->name())};
        if (!e.number)
            Log::error("LevelSelection: level button '" + b->gameObject()->path() +
                       "' is not named by a decimal number; it goes after the numbered ones");
        found.push_back(e);
    }
    // Numbered buttons in ascending order, equal numbers in hierarchy order; misnamed ones last.
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        // Compares values, not text, so "2" comes before "10".
        if (a.number && b.number) return *a.number < *b.number;
        // True only for a numbered button against a misnamed one. Two misnamed ones count as
        // equal, which keeps the ordering valid and leaves them in hierarchy order.
        return a.number.has_value() && !b.number.has_value();
    });
    Handle<LevelSelection> self(this);
    for (size_t i = 0; i < found.size(); ++i) {
        // The level is the position after sorting, not the number in the name: buttons "1", "2"
        // and "4" start levels 0, 1 and 2. A gap in the names therefore shifts the later levels
        // down.
        const auto level = static_cast<int32_t>(i);
        // The listener keeps a handle and resolves it at each click, so it does nothing once the
        // screen no longer resolves. play is copied because panel belongs to the caller's
        // temporary table.
        found[i].button->addListener([self, play = panel.play, level] {
            if (LevelSelection* s = self.get()) (s->*play)(level);
        });
        panel.buttons->push_back(found[i].button);
    }
}

void LevelSelection::LevelsInit() {
    setActive(ModeSelection, true);
    setActive(LevelSelections, false);
    // The panels stay active until their buttons are cached; then only the mode panel shows.
    setActive(LevelSelectionRacing, false);
    setActive(LevelSelectionDesert, false);
    setActive(LevelSelectionSnow, false);
    SaveData& save = SaveData::Instance();
    for (const Panel& p : panels()) {
        const std::vector<Handle<Button>>& buttons = *p.buttons;
        // With Locked, every button is first closed and its lock shown, then the leading ones are
        // opened again, so the result does not depend on the state the scene was built with.
        if (Locked) {
            for (const Handle<Button>& h : buttons) {
                if (Button* b = h.get()) {
                    b->interactable = false;
                    if (GameObject* lock = markerOf(*b, 2)) lock->setActive(true);
                }
            }
            // The smaller of progress and PlayableLevels wins: with the limit at 6, a counter of 3
            // opens indices 0 to 2 and a counter of 9 opens 0 to 5. Zero or less opens none.
            const int64_t open = std::min<int64_t>((save.*p.counter)(), PlayableLevels);
            for (int64_t i = 0; i < open && i < static_cast<int64_t>(buttons.size()); ++i) {
                if (Button* b = buttons[static_cast<size_t>(i)].get()) {
                    b->interactable = true;
                    if (GameObject* lock = markerOf(*b, 2)) lock->setActive(false);
                }
            }
        } else {
            for (size_t i = 0; i < buttons.size(); ++i) {
                Button* b = buttons[i].get();
                if (!b) continue;
                // Progress plays no part in this branch: with a limit of 6, index 5 is open and
                // index 6 is disabled. Lock icons are left as they are.
                if (static_cast<int64_t>(i) < PlayableLevels) {
                    b->interactable = true;
                    if (GameObject* open = markerOf(*b, 0)) open->setActive(true);
                } else {
                    b->interactable = false;
                }
            }
        }
    }
}

// Only ever shows overlays. Hiding one is left to unlockMode, so the overlay of an owned mode
// keeps the state it had in the scene.
void LevelSelection::checkMode() {
    if (prefs::get(keys::unlockMode3) != keys::kOwned) setActive(mode3Locked, true);
    if (prefs::get(keys::unlockMode4) != keys::kOwned) setActive(mode4locked, true);
}

void LevelSelection::playMode(int32_t modeID) {
    SaveData::Instance().setModeID(modeID);
    switch (modeID) {
        case modes::kMain:
            enterPanel(LevelSelections, modes::kMain);
            break;
        case modes::kFree:
            enterDirect(modes::modeKeyValue(modes::kFree));
            break;
        case modes::kThird:
            if (prefs::get(keys::unlockMode3) == keys::kOwned)
                enterDirect(modes::modeKeyValue(modes::kThird));
            break;
        case modes::kFourth:
            if (prefs::get(keys::unlockMode4) == keys::kOwned)
                enterDirect(modes::modeKeyValue(modes::kFourth));
            break;
        case modes::kRace:
            enterPanel(LevelSelectionRacing, modes::kRace);
            break;
        case modes::kDesert:
            enterPanel(LevelSelectionDesert, modes::kDesert);
            break;
        case modes::kSnow:
            enterPanel(LevelSelectionSnow, modes::kSnow);
            break;
        default:
            break;
    }
    // Reached from every case, so the click also sounds when a mode that is not owned leaves the
    // panels unchanged.
    playSound();
}

void LevelSelection::enterPanel(const Handle<GameObject>& levelPanel, int32_t modeValue) {
    setActive(ModeSelection, false);
    setActive(levelPanel, true);
    prefs::set(keys::mode, modeValue);
}

// For modes without a level panel. They share CurrentLevel and LoadingScreen with the main mode,
// so the stored mode value is what tells them apart; callers pass it through modes::modeKeyValue,
// whereas enterPanel is given the mode constant itself.
void LevelSelection::enterDirect(int32_t modeValue) {
    setActive(ModeSelection, false);
    setActive(LoadingScreen, true);
    PlayLevel(0);
    prefs::set(keys::mode, modeValue);
}

void LevelSelection::PlayLevel(int32_t level) {
    SaveData::Instance().CurrentLevel = level;
    setActive(LoadingScreen, true);
}

void LevelSelection::PlayLevelRacing(int32_t level) {
    setActive(LoadingScreenTrak, true);
    SaveData::Instance().RacingTrakCurrentLevel = level;
}

void LevelSelection::PlayLevelDesert(int32_t level) { SaveData::Instance().CurrentLevelDesert = level; }

void LevelSelection::PlayLevelSnow(int32_t level) { SaveData::Instance().CurrentLevelSnow = level; }

void LevelSelection::BackBtn() { setActive(LoadingScreenPlayerSeletion, true); }

// Writes the same kOwned value that playMode and checkMode test, so the mode can be entered at
// once, without restarting the screen.
void LevelSelection::unlockMode(int32_t modeNumber) {
    if (modeNumber == modes::kFourth) {
        setActive(mode4locked, false);
        prefs::set(keys::unlockMode4, keys::kOwned);
    } else if (modeNumber == modes::kThird) {
        setActive(mode3Locked, false);
        prefs::set(keys::unlockMode3, keys::kOwned);
    }
}

void LevelSelection::playSound() { SoundManager::playButtonClick(); }

}  // namespace br
