/*
 * Carries a main-mode level from the phone call to its completion. Accepting the call activates
 * the level and puts the fake character in the real one's place. The conversation's timed routine
 * later calls callDone, which swaps them back, and startLevel then makes the vehicle drivable.
 * Pick-up and destination reports arrive at levelTask from outside, and its flag decides which of
 * the two counts. The scripts reach one another through registered instances, tested for null
 * before use.
 */
#include "missions/mission_scripts.h"

#include "ads/ads_handler.h"
#include "missions/game_controller.h"
#include "missions/instance_slot.h"
#include "platform/anim/animator.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "progress/keys.h"
#include "progress/prefs.h"
#include "progress/save_data.h"

namespace br {
namespace {

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->setActive(active);
}

void placeLike(GameObject* who, GameObject* like) {
    if (who && like)
        who->transform().setPositionAndRotation(like->transform().position(), like->transform().rotation());
}

}  // namespace

// A "Player1" object without a CarController does not end the search: the scene-wide lookup still
// runs.
CarController* sceneCarController() {
    if (GameObject* p = GameObject::findWithTag("Player1"))
        if (auto* c = p->getComponent<CarController>()) return c;
    return findObjectOfType<CarController>();
}

// levelManager -------------------------------------------------------------------------------------------

levelManager* levelManager::instance() { return registeredInstance<levelManager>(); }

void levelManager::awake() { registerInstance(this); }

void levelManager::start() {
    registerInstance(this);
    if (SaveData::Instance().ModeID() == modes::kMain) startRoutine(startCall());
}

// A non-zero phoneCall preference accepts the call without showing the panel; otherwise the panel
// is shown and this routine ends.
Routine levelManager::startCall() {
    co_await wait(1.0);
    if (prefs::get(keys::phoneCall) != 0)
        acceptCall();
    else
        setActive(phoneCallPanel, true);
}

void levelManager::acceptCall() {
    setActive(phoneCallPanel, false);
    if (Animator* a = characterAnim.get()) a->setBool("call", true);
    if (GameController* gc = GameController::instance()) gc->ActiveLevel();
    setActive(orignalCharacter, false);
    setActive(fakeCharacter, true);
    // The fake character takes over the position and rotation of the real one; callDone copies
    // them back the other way, so the player resumes where the fake one stood.
    placeLike(fakeCharacter.get(), orignalCharacter.get());
}

void levelManager::callDone() {
    setActive(orignalCharacter, true);
    setActive(fakeCharacter, false);
    placeLike(orignalCharacter.get(), fakeCharacter.get());
    setActive(goToTheTruck, true);
}

void levelManager::startLevel() {
    GameController* gc = GameController::instance();
    if (gc) gc->activeLevelTask();
    if (GameObject* p = GameObject::findWithTag("Player1"))
        if (auto* c = p->getComponent<CarController>()) c->setEnabled(true);
    if (gc) setActive(gc->truckSound, true);
}

// conversationManager ------------------------------------------------------------------------------------

void conversationManager::start() { startRoutine(talk()); }

void conversationManager::show(size_t index) {
    if (Text* t = conversation.get())
        t->setText(index < allConversation.size() ? allConversation[index] : "");
}

// The lines appear at 0, 4 and 8 s, and the conversation ends at 12 s.
Routine conversationManager::talk() {
    show(0);
    co_await wait(4.0);
    show(1);
    co_await wait(4.0);
    show(2);
    co_await wait(4.0);
    GameController* gc = GameController::instance();
    // A levelID outside the list skips the hiding, but the call is still ended below.
    if (gc && gc->levelID >= 0 && static_cast<size_t>(gc->levelID) < gc->levels.size())
        setActive(gc->levels[static_cast<size_t>(gc->levelID)].LevelObject, false);
    // Deactivating the level object may have been this routine's own object: nothing below touches it.
    if (levelManager* lm = levelManager::instance()) {
        lm->callDone();
        lm->truckEnter = true;
    }
}

// levelTask ----------------------------------------------------------------------------------------------

levelTask* levelTask::instance() { return registeredInstance<levelTask>(); }

void levelTask::awake() { registerInstance(this); }

// The first report moves taskNumber from 0 to 1, hides the pick-up and sets oneTime_. A repeat
// before the destination shows AdsPanal again and changes nothing else.
void levelTask::taskCompleted() {
    setActive(AdsPanal, true);
    if (oneTime_) return;
    ++taskNumber;
    setActive(point1_Objects, false);
    setActive(point1, false);
    oneTime_ = true;
}

// Ignored until a pick-up has set oneTime_. After one, taskNumber goes from 1 to 2, which is the
// value at which MissionRoute::goal stops giving a target.
void levelTask::levelCompleted() {
    if (!oneTime_) return;
    ++taskNumber;
    setActive(point2, false);
    if (GameController* gc = GameController::instance()) gc->levelCompleted();
    oneTime_ = false;
}

// fadeInOut ----------------------------------------------------------------------------------------------

void fadeInOut::onEnable() {
    setActive(fadeIn, true);
    startRoutine(fade());
}

// Counted from the enable, fadeOut comes on at 1.5 s and fadeIn goes off at 1.8 s, so the two
// overlap for 0.3 s.
Routine fadeInOut::fade() {
    co_await wait(1.5);
    setActive(fadeOut, true);
    co_await wait(0.3);
    setActive(fadeIn, false);
}

// Undoes the drag of 10 that brakeSceneVehicle sets; without this the vehicle would stay braked
// after the overlay closes.
void fadeInOut::onDisable() {
    if (CarController* c = sceneCarController())
        if (Rigidbody* b = c->body()) b->setDrag(0.1f);
}

// Small scene scripts ------------------------------------------------------------------------------------

void disableWhenActive::onEnable() { startRoutine(later()); }

// The handle is resolved after the wait, so particles already destroyed by then are skipped.
Routine disableWhenActive::later() {
    co_await wait(1.0);
    if (GameObject* g = particles.get()) destroy(g);
}

void autoEnableFalse::onEnable() {
    invoke(
        "hide", [this] { gameObject()->setActive(false); }, 1.0f);
}

void ActivateObj::start() { ActiveObject(); }

// An object without children is left alone, since front() on an empty list is undefined.
void ActivateObj::ActiveObject() {
    const auto& children = gameObject()->children();
    if (!children.empty()) children.front()->setActive(true);
}

void CallingAndFun::onEnable() {
    if (AdsHandler* ads = findAdsHandler()) ads->ShowInterstitialAd();
    invoke(
        "loadInt", [this] { loadInt(); }, 0.5f);
}

void CallingAndFun::loadInt() {
    if (AdsHandler* ads = findAdsHandler()) ads->LoadInterstitialAd();
}

}  // namespace br
