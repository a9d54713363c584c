/*
 * Sets up the chosen level of a race scene, then handles its result: the reward, the panels and
 * the step to the next level. start() activates the level of the mode held in SaveData and records
 * its number in `index`, which payReward() later uses to find the reward. A win goes through
 * LevelComplete(), which pays once and shows the panels after a delay; NextBtn() then moves the
 * level index in SaveData on and opens the level reached. What differs between modes sits in one
 * table of member pointers, read through modeSlot().
 */
#include "race/game_manager_race.h"

#include <array>
#include <string>

#include "audio/sound_manager.h"
#include "audio/sound_managers.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/racing/race_player_control.h"
#include "platform/racing/race_statistics.h"
#include "platform/services/analytics.h"
#include "platform/vehicles/car_controller.h"
#include "progress/keys.h"
#include "progress/save_data.h"

namespace br {
namespace {

// Kept per runtime rather than in a static, so a new runtime starts without an instance; the
// handle does not keep the manager alive.
struct InstanceSlot {
    Handle<gameManagerRace> instance;
};

InstanceSlot& instanceSlot() { return Runtime::current().local<InstanceSlot>(); }

// An empty handle is skipped, so callers need not check whether a panel or environment is set.
void setActive(const Handle<GameObject>& h, bool on) {
    if (GameObject* g = h.get()) g->setActive(on);
}

}  // namespace

// One row per mode: its environment and level list in this class, and its level index and unlock
// counter in SaveData. The pointers are bound to an object at each use, with this->* or save.*, so
// the table itself holds no state.
struct gameManagerRace::ModeSlot {
    int32_t mode;
    Handle<GameObject> gameManagerRace::*environment;
    std::vector<RaceLevel_Data> gameManagerRace::*levels;
    int32_t SaveData::*index;
    int32_t (SaveData::*counter)() const;
    void (SaveData::*setCounter)(int32_t);
};

// Returns null for a mode without a row, such as kFree, so callers passing the stored mode must
// check the result. The rows are static, and the pointer stays valid.
const gameManagerRace::ModeSlot* gameManagerRace::modeSlot(int32_t mode) {
    static constexpr std::array<ModeSlot, 4> kSlots{{
        {modes::kMain, &gameManagerRace::JangleLevel, &gameManagerRace::LevelsJangle, &SaveData::CurrentLevel,
         &SaveData::Level, &SaveData::setLevel},
        {modes::kRace, &gameManagerRace::RaceLevelObject, &gameManagerRace::Levels,
         &SaveData::RacingTrakCurrentLevel, &SaveData::LevelRacing, &SaveData::setLevelRacing},
        {modes::kDesert, &gameManagerRace::DesertLevel, &gameManagerRace::LevelsDesert,
         &SaveData::CurrentLevelDesert, &SaveData::LevelDesert, &SaveData::setLevelDesert},
        {modes::kSnow, &gameManagerRace::SnowLevel, &gameManagerRace::LevelsSnow, &SaveData::CurrentLevelSnow,
         &SaveData::LevelSnow, &SaveData::setLevelSnow},
    }};
    for (const ModeSlot& s : kSlots)
        if (s.mode == mode) return &s;
    return nullptr;
}

gameManagerRace* gameManagerRace::instance() { return instanceSlot().instance.get(); }

void gameManagerRace::start() {
    SaveData& save = SaveData::Instance();
    Log::info("CurrentLevel is " + std::to_string(save.CurrentLevel));
    instanceSlot().instance = this;
    // All four are called, but only the one matching the stored mode touches the levels.
    ActiveLevelMud();
    ActiveLevelSnow();
    ActiveLevelDesert();
    ActiveLevelRacing();
    // The player is looked up two seconds after the start; until then this class has not set
    // Player.
    invoke(
        "FindingPlayer", [this] { FindingPlayer(); }, 2.0f);
}

void gameManagerRace::ActiveLevelMud() { activate(modes::kMain, true); }
void gameManagerRace::ActiveLevelRacing() { activate(modes::kRace, false); }
void gameManagerRace::ActiveLevelDesert() { activate(modes::kDesert, false); }
void gameManagerRace::ActiveLevelSnow() { activate(modes::kSnow, false); }

void gameManagerRace::activate(int32_t mode, bool announceEach) {
    SaveData& save = SaveData::Instance();
    const ModeSlot* own = modeSlot(mode);
    // A call for another mode skips to the end, where normal speed and sound are restored whatever
    // the mode.
    if (own && save.ModeID() == mode) {
        // modeSlot(m) is used unchecked here because these four modes all have rows.
        for (int32_t m : {modes::kMain, modes::kRace, modes::kDesert, modes::kSnow})
            setActive(this->*(modeSlot(m)->environment), m == mode);
        std::vector<RaceLevel_Data>& list = this->*(own->levels);
        // A reference into SaveData, so the correction to 0 below is also what NextBtn() later
        // counts from.
        int32_t& current = save.*(own->index);
        // An index the list does not hold would leave the scene without any level at all.
        if (!list.empty() && (current < 0 || static_cast<size_t>(current) >= list.size())) {
            Log::error("race level " + std::to_string(current) + " of mode " + std::to_string(mode) +
                       " is not in its list of " + std::to_string(list.size()) + " levels; playing level 0");
            current = 0;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            if (announceEach) Log::info("enter Janfle Level For");
            if (static_cast<int32_t>(i) == current) {
                Log::info("active level is :" + std::to_string(current));
                setActive(list[i].LevelObject, true);
                // Remembers the level really played: payReward() relies on this copy because
                // NextBtn() may move the index in SaveData.
                index = current;
            } else if (GameObject* g = list[i].LevelObject.get()) {
                // The levels not chosen are destroyed, not just hidden, so switching level needs
                // the scene loaded again.
                destroy(g);
            }
        }
    }
    Time::setTimeScale(1.0f);
    AudioListener::setPaused(false);
}

// Leaves Player as it was when nothing in the scene matches or the mode is one not handled here.
void gameManagerRace::FindingPlayer() {
    const int32_t mode = SaveData::Instance().ModeID();
    if (mode == modes::kRace) {
        if (auto* control = findObjectOfType<RacePlayerControl>()) Player = control->gameObject();
    } else if (mode == modes::kMain || mode == modes::kDesert || mode == modes::kSnow) {
        // With opponents' car controllers in the scene too, the player's is the one tagged "Player1".
        for (GameObject* g : GameObject::findGameObjectsWithTag("Player1"))
            if (g->getComponent<CarController>()) {
                Player = g;
                break;
            }
    }
}

void gameManagerRace::payReward() {
    const ModeSlot* own = modeSlot(SaveData::Instance().ModeID());
    // Modes without a level list pay nothing.
    if (!own) return;
    PrefStore& prefs = Runtime::current().prefs();
    const std::vector<RaceLevel_Data>& list = this->*(own->levels);
    if (!paid_) {
        SaveData::Group reward;
        // Guards both an unset or negative index and one past the list. With 100 coins stored and
        // a coinReward of 50, the key becomes 150.
        if (index >= 0 && static_cast<size_t>(index) < list.size()) {
            // Straight to the key: the progress store's coin event is not raised for race rewards.
            prefs.setInt(keys::coins.name, prefs.getInt(keys::coins.name, keys::coins.fallback) +
                                               list[static_cast<size_t>(index)].coinReward);
        } else {
            Log::error("race level " + std::to_string(index) + " has no record in a list of " +
                       std::to_string(list.size()) + "; nothing paid");
        }
        // One reward per level played, however many times the win is reported.
        paid_ = true;
    }
    // Logged on every call, so a repeated win shows the unchanged balance.
    Log::info("Complete is  " + std::to_string(prefs.getInt(keys::coins.name, keys::coins.fallback)));
}

// The reward is settled at once, before the delayed panels, so leaving early does not lose it.
// Calling this again pays nothing more but starts the panels' routine again.
void gameManagerRace::LevelComplete() {
    won_ = true;
    payReward();
    startRoutine(deley());
}

// Shows the text after one wait of 1.0 and the panel after a second; the analytics event is logged
// only if the routine gets that far.
Routine gameManagerRace::deley() {
    co_await wait(1.0);
    setActive(CompleteText, true);
    co_await wait(1.0);
    setActive(CompletePanal, true);
    Analytics::logEvent("LevelComplete");
}

void gameManagerRace::LevelCongrationPanal() {
    GameObject* player = Player.get();
    const RaceStatistics* stats = player ? player->getComponent<RaceStatistics>() : nullptr;
    // Without a player or its statistics there is no rank to judge, so neither result is shown and
    // the music goes on.
    if (!stats) return;
    if (stats->rank == 1) {
        // A won race pays here too: the kit's race end is how most races are won.
        LevelComplete();
        // Looks the player up afresh, so that the object hidden below is the one now holding the
        // control.
        if (auto* control = findObjectOfType<RacePlayerControl>()) Player = control->gameObject();
    } else {
        setActive(FailedPanal, true);
    }
    setActive(Player, false);
    if (SoundManagers* sm = SoundManagers::instance()) sm->PlayMusicTrackoff();
}

// levelIndex refers to the field in SaveData, and it must be raised before RacelevelCompleted(),
// which reads it back from there. From index 2 with the counter at 3, the index becomes 3, that
// level is marked reached and the counter becomes 4, opening levels 0 to 3.
void gameManagerRace::advance(int32_t& levelIndex) {
    Log::info("new level is :" + std::to_string(levelIndex));
    ++levelIndex;
    LevelValue = levelIndex;
    Log::info(std::to_string(LevelValue));
    // The level reached and the unlock counter reach the save together.
    SaveData::Group next;
    Runtime::current().prefs().setInt(keys::levelId(levelIndex), keys::kLevelReached);
    RacelevelCompleted();
}

void gameManagerRace::NextBtn() {
    SaveData& save = SaveData::Instance();
    const int32_t mode = save.ModeID();
    const ModeSlot* own = modeSlot(mode);
    if (mode == modes::kRace) {
        GameObject* player = Player.get();
        const RaceStatistics* stats = player ? player->getComponent<RaceStatistics>() : nullptr;
        // Race mode judges the win by the player's rank; the other modes use won_.
        if (stats && stats->rank == 1) {
            Log::info("Next Level is true");
            SoundManager::playButtonClick();
            int32_t& current = save.RacingTrakCurrentLevel;
            // Moves on only while a later level exists and the counter has not reached
            // playableLevels. With 5 playable levels, index 3 and counter 4 lead to level 4 and
            // counter 5; after that the random choice takes over.
            if (current < playableLevels - 1 && save.LevelRacing() < playableLevels) {
                advance(current);
            } else if (playableLevels > 1) {
                // Every level is open: any but the last, at random.
                current = std::uniform_int_distribution<int32_t>(0, playableLevels - 2)(rng_);
            } else {
                // With a single playable level the random range above would be 0 to -1, which the
                // distribution does not accept.
                current = 0;
            }
        }
    } else if (own) {
        Log::info("Next Level is true");
        SoundManager::playButtonClick();
        int32_t& current = save.*(own->index);
        // A lost level is played again: only a win moves on.
        if (won_ && current < playableLevels - 1 && (save.*(own->counter))() < playableLevels)
            advance(current);
    }
    // Reached after a loss too, so the button always leads to the loading screen.
    setActive(LoadingBackGamePlay, true);
    Time::setTimeScale(1.0f);
}

// Expects the index to have been moved on already. Replaying an early level changes nothing:
// reaching level 2 with the counter at 5 fails the equality test, so the counter never goes down.
void gameManagerRace::RacelevelCompleted() {
    SaveData& save = SaveData::Instance();
    const ModeSlot* own = modeSlot(save.ModeID());
    if (!own) return;
    const int32_t current = save.*(own->index);
    const int32_t counter = (save.*(own->counter))();
    // The counter opens levels 0 to counter - 1: reaching level `current` opens it, and no more.
    if (counter == current && counter <= playableLevels) (save.*(own->setCounter))(current + 1);
}

void gameManagerRace::BackLevelSelection() {
    // Time scale is global, so it is put back to normal before leaving the level.
    Time::setTimeScale(1.0f);
    setActive(LoadingBackModeSeletion, true);
}

}  // namespace br
