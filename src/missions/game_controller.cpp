/*
 * Takes a mission level from scene start to its result panel. start() picks the vehicle, places
 * the character and begins a one-second tick; the tick, levelFail and levelCompleted each set
 * ended_ before raising their event and then share resultDialogue, which stops time until a button
 * handler restores it. modeLists turns the saved mode into a level list, a pointer to the current
 * index in SaveData and an unlock counter, so reward, unlock and next-level code work alike for
 * main, desert and snow. The phoneCall preference carries the state of the call between handlers
 * and delayed routines.
 */
#include "missions/game_controller.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "audio/sound_manager.h"
#include "frontend/scenes.h"
#include "missions/instance_slot.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/services/analytics.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/engine_sound.h"
#include "progress/keys.h"
#include "progress/prefs.h"
#include "progress/save_data.h"

namespace br {
namespace {

// An empty handle is skipped, so a scene may leave out widgets and objects it does not use.
void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->setActive(active);
}

void destroyObject(const Handle<GameObject>& object) {
    if (GameObject* g = object.get()) destroy(g);
}

void clickSound() {
    if (SoundManager* sm = SoundManager::instance()) sm->onButtonClickSound(sm->buttonMainSound);
}

void setCarEnabled(bool on) {
    if (CarController* c = sceneCarController()) c->setEnabled(on);
}

// Free functions wrap the SaveData accessors because modeLists stores plain function pointers,
// which member functions do not convert to.
int32_t mainCounter() { return SaveData::Instance().Level(); }
void setMainCounter(int32_t v) { SaveData::Instance().setLevel(v); }
int32_t desertCounter() { return SaveData::Instance().LevelDesert(); }
void setDesertCounter(int32_t v) { SaveData::Instance().setLevelDesert(v); }
int32_t snowCounter() { return SaveData::Instance().LevelSnow(); }
void setSnowCounter(int32_t v) { SaveData::Instance().setLevelSnow(v); }

bool inList(const std::vector<Level_Data>& list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

}  // namespace

std::string levelTimerText(float levelTime) {
    // NaN and infinity become 0, and the clamp below bounds huge values, because converting a
    // double that does not fit an integer is undefined.
    const double t = std::isfinite(levelTime) ? std::trunc(static_cast<double>(levelTime)) : 0.0;
    const long long s = static_cast<long long>(std::clamp(t, -1e15, 1e15));
    // Integer division and remainder both truncate toward zero, so both parts carry the sign: -61
    // gives -1 and -1, shown as "-01:-01". Minutes are not wrapped into hours: 3600 gives "60:00".
    const long long seconds = s % 60;
    const long long minutes = s / 60;
    // Each part zero-padded to two digits, the sign before the digits: -1 s shows "00:-01".
    auto part = [](long long v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%02lld", v < 0 ? "-" : "", v < 0 ? -v : v);
        return std::string(buf);
    };
    return part(minutes) + ":" + part(seconds);
}

GameController* GameController::instance() { return registeredInstance<GameController>(); }

void GameController::awake() { registerInstance(this); }

void GameController::start() {
    registerInstance(this);
    setActive(characterController, true);
    setActive(carController, false);
    checkModeStats();
    startRoutine(DelyCherter());
    // Runs before the preference below is cleared, so the vehicle is picked while its try still
    // stands.
    ActivePlayer();
    // A try bought with a rewarded video lasts one level. The selection screen is gone by now, so the
    // vehicle it chose is read from the progress store.
    Runtime::current().prefs().setInt(keys::allPlayers(SaveData::Instance().finalPlayer()), 0);
    // The vehicle stays undrivable at first; while its controller is disabled and nobody is in the
    // truck, TruckEntry::fixedUpdate also keeps it from rolling along the ground.
    setCarEnabled(false);
    setActive(OffRoad4x4, true);
    setActive(Game_Elements.Timer, false);
    LevelStartEvent.raise();
    // The first tick has no delay, so with LevelTime at 120 the first text is already "01:59".
    if (isTimerEnabled)
        invokeRepeating(
            "GameTimer", [this] { GameTimer(); }, 0.0f, 1.0f);
    if (SoundManager* sm = SoundManager::instance()) sm->playGamePlaySound();
    // CurrentLevel is the main mode's index and is read here whatever mode is being played.
    GameObject* place = (SaveData::Instance().CurrentLevel < 6 ? characterPoint1 : characterPoint2).get();
    SetPlayerPosition(characterPlayer.get(), place);
    // gamePause and resultDialogue leave the time scale at 0, so a starting level sets it back.
    Time::setTimeScale(1.0f);
    setActive(truckSound, false);
    Analytics::logEvent("GamePlay");
}

void GameController::checkModeStats() {
    if (prefs::get(keys::mode) != modes::kFree) return;
    for (const Handle<GameObject>& g : freeMode) setActive(g, false);
    setActive(freeModeStart, true);
}

// Hides the character controls for half a second. FreeDriveStart enters the truck after 0.6 s and
// counts on this having finished, so a longer wait here needs a longer one there. The preference
// is read after the wait, so a value set in the meantime counts.
Routine GameController::DelyCherter() {
    setActive(characterController, false);
    co_await wait(0.5);
    setActive(characterController, true);
    if (prefs::get(keys::phoneCall) == keys::kPhoneCallDeclined) setActive(touchControlsCanvas, true);
}

// Keeps one vehicle and destroys the rest: with five vehicles and 2 chosen, 0, 1, 3 and 4 go.
// Activeplayer set here is what the respawn buttons move and what CargoLoader loads. The spawn
// pose comes from the main list; without a record or SpawnPoint the vehicle stays where the scene
// put it.
void GameController::ActivePlayer() {
    int32_t chosen = SaveData::Instance().finalPlayer();
    if (chosen < 0 || static_cast<size_t>(chosen) >= players.size()) {
        // Destroying every vehicle would leave nothing to drive: drive the first one instead.
        Log::error("GameController: chosen vehicle " + std::to_string(chosen) + " is not among the " +
                   std::to_string(players.size()) + " vehicles; driving vehicle 0");
        chosen = 0;
    }
    const int32_t level = SaveData::Instance().CurrentLevel;
    for (size_t i = 0; i < players.size(); ++i) {
        GameObject* p = players[i].get();
        if (!p) continue;
        if (static_cast<int32_t>(i) == chosen) {
            p->setActive(true);
            Activeplayer = p;
            if (inList(levels, level))
                SetPlayerPosition(p, levels[static_cast<size_t>(level)].SpawnPoint.get());
        } else {
            destroy(p);
        }
    }
}

void GameController::SetPlayerPosition(GameObject* Player, GameObject* Position) {
    if (!Player || !Position) return;
    Player->transform().setPositionAndRotation(Position->transform().position(),
                                               Position->transform().rotation());
}

// Leaves only the chosen level of the list in the scene. The other records lose both their content
// and their task, so switching to another of them needs a scene load. An index outside the list
// matches no record: all are destroyed and levelID keeps its former value.
void GameController::activateFrom(std::vector<Level_Data>& list, int32_t index, bool objective) {
    if (!inList(list, index))
        Log::error("GameController: level " + std::to_string(index) + " is not among the " +
                   std::to_string(list.size()) + " levels of this mode");
    for (size_t i = 0; i < list.size(); ++i) {
        Level_Data& r = list[i];
        if (static_cast<int32_t>(i) == index) {
            if (objective) {
                if (Text* t = Mode2AllLevelsObjective.get()) t->setText(r.Objective);
                setActive(ObjectivePanel, true);
            }
            setActive(r.LevelObject, true);
            levelID = index;
        } else {
            destroyObject(r.LevelObject);
            destroyObject(r.levelTask);
        }
    }
    Time::setTimeScale(1.0f);
    AudioListener::setPaused(false);
}

void GameController::ActiveLevel() {
    setActive(OffRoad4x4, true);
    activateFrom(levels, SaveData::Instance().CurrentLevel, true);
}

void GameController::ActiveLevelDesert() {
    setActive(OffRoad4x4, false);
    activateFrom(levelsDesert, SaveData::Instance().CurrentLevelDesert, false);
}

void GameController::ActiveLevelSnow() {
    setActive(OffRoad4x4, false);
    activateFrom(levelsSnow, SaveData::Instance().CurrentLevelSnow, false);
}

// The objective shows only while no call state is stored. The task is looked up by levelID, the
// record activateFrom kept, rather than by the saved index.
void GameController::activeLevelTask() {
    const int32_t current = SaveData::Instance().CurrentLevel;
    if (prefs::get(keys::phoneCall) == 0 && inList(levels, current)) {
        if (Text* t = Mode2AllLevelsObjective.get())
            t->setText(levels[static_cast<size_t>(current)].Objective);
        setActive(ObjectivePanel, true);
    }
    if (inList(levels, levelID)) setActive(levels[static_cast<size_t>(levelID)].levelTask, true);
}

// One tick per second. From 120, the 105th tick reaches 15 and turns the text red, and the 120th
// reaches 0 and fails the level, 119 s after the first tick. A paused tick changes neither the
// time nor the text.
void GameController::GameTimer() {
    if (TimerPaused || levelEnded()) return;
    if (LevelTime >= 0.0f) LevelTime -= 1.0f;
    const double s = std::isfinite(LevelTime) ? std::trunc(static_cast<double>(LevelTime)) : 0.0;
    seconds_ = static_cast<int32_t>(std::fmod(s, 60.0));
    // The clamp keeps the quotient within int32_t for extreme times.
    minutes_ = static_cast<int32_t>(std::clamp(std::trunc(s / 60.0), -2e9, 2e9));
    time_ = levelTimerText(LevelTime);
    if (Text* t = Game_Elements.Timer_txt.get()) t->setText(time_);
    if (LevelTime > 0.0f && LevelTime <= 15.0f) {
        if (Text* t = Game_Elements.Timer_txt.get()) t->color = Color{1.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    // The exact comparison relies on whole-second values: steps of 1 from a whole number such as
    // 120 land on 0 without rounding.
    if (LevelTime == 0.0f) {
        // Expiry keeps the vehicle drivable and its sound on, unlike a crash.
        ended_ = End::Failed;
        cancelInvoke("GameTimer");
        setActive(Game_Elements.levelFailedText, true);
        LevelFailedEvent.raise();
        startRoutine(failedDialogue());
    }
}

void GameController::levelFail() {
    if (levelEnded()) return;
    ended_ = End::Failed;
    setActive(truckSound, false);
    setCarEnabled(false);
    setActive(Game_Elements.levelFailedText, true);
    LevelFailedEvent.raise();
    startRoutine(failedDialogue());
}

Routine GameController::failedDialogue() {
    return resultDialogue(Game_Elements.levelFailedText, Game_Elements.LevelFailed, "LevelFailed");
}

Routine GameController::completeDialogue() {
    return resultDialogue(Game_Elements.levelCompleteText, Game_Elements.LevelComplete, "LevelComplete");
}

// The handles are taken by value because the routine outlives the call that starts it; `event` is
// only a pointer, so callers must pass text that lasts, as the string literals above do. Clearing
// phoneCall keeps an earlier declined call from affecting the next level. NextBtn, restart and
// mainMenu set time running again.
Routine GameController::resultDialogue(Handle<GameObject> banner, Handle<GameObject> panel,
                                       const char* event) {
    co_await wait(1.0);
    prefs::set(keys::phoneCall, 0);
    setActive(banner, false);
    if (EngineSound* e = findObjectOfType<EngineSound>()) e->gameObject()->setActive(false);
    setActive(panel, true);
    Time::setTimeScale(0.0f);
    Analytics::logEvent(event);
}

// `index` points into SaveData, so writing through it changes the level that is chosen next. In a
// mode without progress all four pointers are null, and callers must test `list` before using the
// others.
GameController::ModeLists GameController::modeLists() {
    SaveData& save = SaveData::Instance();
    switch (save.ModeID()) {
        case modes::kMain:
            return {&levels, &save.CurrentLevel, &mainCounter, &setMainCounter};
        case modes::kDesert:
            return {&levelsDesert, &save.CurrentLevelDesert, &desertCounter, &setDesertCounter};
        case modes::kSnow:
            return {&levelsSnow, &save.CurrentLevelSnow, &snowCounter, &setSnowCounter};
        default:
            return {};
    }
}

Level_Data* GameController::currentRecord() {
    ModeLists m = modeLists();
    if (!m.list || !inList(*m.list, *m.index)) return nullptr;
    return &(*m.list)[static_cast<size_t>(*m.index)];
}

// Pays on each call; the levelEnded() check in levelCompleted is what limits it to once per level.
// A reward of zero or less pays nothing and hides the coin display.
void GameController::checkLevelReward() {
    Level_Data* r = currentRecord();
    if (!r) return;
    if (!r->isRewardBase) {
        setActive(Game_Elements.gameCompleteRewardCoinsObj, false);
        setActive(Game_Elements.doubleRewardBtn, false);
        return;
    }
    if (r->coinReward <= 0) {
        setActive(Game_Elements.gameCompleteRewardCoinsObj, false);
        return;
    }
    if (Text* t = Game_Elements.levelCompleteReward.get()) t->setText(std::to_string(r->coinReward));
    SaveData::Instance().setCoins(SaveData::Instance().Coins() + r->coinReward);
}

void GameController::levelCompleted() {
    if (levelEnded()) return;
    ModeLists m = modeLists();
    if (m.list) {
        // The reward and the next level's unlock reach the save together.
        SaveData::Group reward;
        checkLevelReward();
        const int32_t counter = m.counter();
        // The counter is one above the highest open index. Finishing index 3 with the counter at 4
        // raises it to 5; replaying index 1 leaves it at 4, since 4 is not 1 + 1. The upper bound
        // stops it at playableLevels + 1.
        if (counter == *m.index + 1 && counter <= playableLevels) m.setCounter(counter + 1);
    }
    // Free driving has no progress to record; its level still ends as any other does.
    ended_ = End::Completed;
    setActive(Game_Elements.levelCompleteText, true);
    setCarEnabled(false);
    LevelCompleteEvent.raise();
    setActive(truckSound, false);
    startRoutine(completeDialogue());
}

void GameController::NextBtn() {
    Time::setTimeScale(1.0f);
    ModeLists m = modeLists();
    if (m.list) {
        clickSound();
        const int32_t index = *m.index;
        // With 10 playable levels, index 3 and counter 5, the next index is 4. Once the counter
        // reaches 10, or the last index is current, a level is drawn at random instead.
        if (index < playableLevels - 1 && m.counter() < playableLevels) {
            *m.index = index + 1;
        } else if (playableLevels > 1) {
            // Seeded once per thread, so later presses continue the same sequence. The
            // distribution includes both bounds: 10 levels give 0 to 8. With one level the upper
            // bound would be -1, which is not a valid range, hence the separate branch for index
            // 0.
            static thread_local std::mt19937 rng{std::random_device{}()};
            *m.index = std::uniform_int_distribution<int32_t>(0, playableLevels - 2)(rng);
        } else {
            *m.index = 0;
        }
    }
    // Comes after the index is stored, because this screen loads the gameplay scene again and the
    // new scene reads that index.
    setActive(Game_Elements.LoadingScreen, true);
}

// Leaves the saved index alone, so the reload brings back the same level.
void GameController::restart() {
    Time::setTimeScale(1.0f);
    clickSound();
    setActive(Game_Elements.LoadingScreen, true);
}

void GameController::mainMenu() {
    Time::setTimeScale(1.0f);
    setActive(LoadingBAckMainMenu, true);
    clickSound();
}

void GameController::OKbtn() { loadScene(Scenes::PlayerSelection); }

void GameController::gamePause() {
    Time::setTimeScale(0.0f);
    prefs::set(keys::phoneCall, 0);
    setActive(Game_Elements.PauseMenu, true);
    Analytics::logEvent("GamePause");
}

// MissionAutopilot::autoDrive also calls this when it finds time stopped.
void GameController::resume() {
    Time::setTimeScale(1.0f);
    setActive(Game_Elements.PauseMenu, false);
}

// Adds the second half of a doubled reward, the first having been paid on completion: 50 becomes
// 100 in the record and on screen, and 100 / 2 = 50 more coins are added. The record keeps the
// doubled amount, so a further call would double 100; hiding the button prevents that press.
void GameController::doubleTheReward() {
    Level_Data* r = currentRecord();
    if (!r) return;
    r->coinReward *= 2;
    if (Text* t = Game_Elements.levelCompleteReward.get()) t->setText(std::to_string(r->coinReward));
    SaveData::Group reward;
    SaveData::Instance().setCoins(SaveData::Instance().Coins() + r->coinReward / 2);
    setActive(Game_Elements.doubleRewardBtn, false);
}

void GameController::hornPlay() {
    if (AudioSource* a = hornSound.get()) a->play();
}

void GameController::hornStop() {
    if (AudioSource* a = hornSound.get()) a->stop();
}

// Moves the vehicle to the checkpoint and turns it to the checkpoint's heading. Time runs again
// even when there is no checkpoint.
void GameController::reSpwanPlayerBtn() {
    Time::setTimeScale(1.0f);
    truckDetection* td = truckDetection::instance();
    GameObject* cp = td ? td->Checkpoint.get() : nullptr;
    if (cp) SetPlayerPosition(Activeplayer.get(), cp);
}

// Unlike reSpwanPlayerBtn, keeps the vehicle's own rotation and leaves time untouched when there
// is no checkpoint.
void GameController::reSpwanPlayerBtn1() {
    truckDetection* td = truckDetection::instance();
    GameObject* cp = td ? td->Checkpoint.get() : nullptr;
    if (!cp) return;
    Time::setTimeScale(1.0f);
    if (GameObject* p = Activeplayer.get()) p->transform().setPosition(cp->transform().position());
}

void GameController::DeclineCall() {
    setActive(Levels, false);
    setActive(touchControlsCanvas, true);
    // Stored before the routines start, because DelyCherter reads it to decide whether to show the
    // touch controls.
    prefs::set(keys::phoneCall, keys::kPhoneCallDeclined);
    startRoutine(DelyCall());
    startRoutine(DelyCherter());
}

Routine GameController::DelyCall() {
    co_await wait(15.0);
    setActive(PhoneCall, true);
}

// Works without a levelManager, in which case only the character and call-panel steps are skipped.
// ActiveLevel runs on the registered controller, which need not be this object.
void GameController::AccecpCall() {
    setActive(Levels, true);
    levelManager* lm = levelManager::instance();
    if (lm) {
        setActive(lm->phoneCallPanel, false);
        if (Animator* a = lm->characterAnim.get()) a->setBool("call", true);
    }
    if (GameController* gc = instance()) gc->ActiveLevel();
    if (lm) {
        setActive(lm->orignalCharacter, false);
        setActive(lm->fakeCharacter, true);
        SetPlayerPosition(lm->fakeCharacter.get(), lm->orignalCharacter.get());
    }
    startRoutine(DelyScene());
    setActive(touchControlsCanvas, true);
}

// Reloads the gameplay scene when the accepted call had been declined before; after a first call
// that is accepted the level simply goes on.
Routine GameController::DelyScene() {
    co_await wait(0.2);
    if (prefs::get(keys::phoneCall) == keys::kPhoneCallDeclined) loadScene(Scenes::Gameplay);
}

}  // namespace br
