/*
 * Turns trigger and collision events into mission progress, failures, rewards and small scene
 * effects. On the vehicle, truckDetection brakes it, shows the fade overlay and, after a delay,
 * reports to levelTask; its oneTime flag makes pick-up and destination alternate. Handlers choose
 * between two tag tests: the collider's own object, or also the body it moves with. Delayed work
 * runs in routines that look objects up again, or hold them by handle, after waiting. Failures go
 * to the GameController, while the race counter ends its level through a callback or the race
 * controller.
 */
#include "missions/mission_triggers.h"

#include "ads/ads_handler.h"
#include "missions/game_controller.h"
#include "missions/instance_slot.h"
#include "missions/mission_scripts.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/instantiate.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/race_player_control.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "progress/keys.h"
#include "progress/prefs.h"
#include "race/game_manager_race.h"

namespace br {
namespace {

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->setActive(active);
}

void setActive(GameObject* g, bool active) {
    if (g) g->setActive(active);
}

GameObject* firstChild(GameObject* g) {
    if (!g || g->children().empty()) return nullptr;
    return g->children().front().get();
}

bool ownTagged(const Collider& c, const char* tag) { return c.gameObject()->compareTag(tag); }

}  // namespace

// The body's tag matters for vehicles built from several colliders: an untagged child collider on
// a body tagged "Player1" still counts as the player.
bool bodyTagged(const Collider& collider, const char* tag) {
    if (ownTagged(collider, tag)) return true;
    Rigidbody* b = collider.attachedRigidbody();
    return b && b->gameObject()->compareTag(tag);
}

// The drag stays until something sets it again: fadeInOut::onDisable puts it to 0.1 and OkbtnChast
// to 0.01.
void brakeSceneVehicle(float drag) {
    if (CarController* c = sceneCarController())
        if (Rigidbody* b = c->body()) b->setDrag(drag);
}

// truckDetection -----------------------------------------------------------------------------------------

truckDetection* truckDetection::instance() { return registeredInstance<truckDetection>(); }

void truckDetection::awake() { registerInstance(this); }
void truckDetection::start() { registerInstance(this); }

// These tests use the volume's own tag, not that of a body it is attached to. A destination
// entered before any pick-up does nothing, because oneTime is still false.
void truckDetection::onTriggerEnter(Collider& other) {
    GameController* gc = GameController::instance();
    GameObject* volume = other.gameObject();
    if (ownTagged(other, tags::kPoint) && !oneTime) {
        brakeSceneVehicle();
        if (gc) setActive(gc->fadeInOut, true);
        startRoutine(report(false));
        // Set at once, not when the report lands 1.5 s later, so a second "point" volume entered
        // in between cannot start another report.
        oneTime = true;
    }
    if (ownTagged(other, tags::kDestination) && oneTime) {
        setActive(firstChild(volume), true);
        if (AudioSource* a = audioSource.get()) a->playOneShot(audioClip);
        brakeSceneVehicle();
        if (gc) setActive(gc->fadeInOut, true);
        startRoutine(report(true));
        oneTime = false;
    }
    if (ownTagged(other, tags::kCheckPoint)) {
        Log::info("Is triggered");
        Checkpoint = volume;
        startRoutine(blinkCheckpoint(volume));
    }
    if (ownTagged(other, tags::kFailed) && gc) setActive(gc->FakeFailedPanel, true);
}

// The overlay is switched off before the task is told; where it carries the fadeInOut script, that
// also releases the brake. The controller and the task are looked up after the wait, so the report
// uses those registered at that moment.
Routine truckDetection::report(bool arrival) {
    co_await wait(1.5);
    GameController* gc = GameController::instance();
    if (gc) setActive(gc->fadeInOut, false);
    levelTask* task = levelTask::instance();
    if (!task) co_return;
    if (arrival)
        task->levelCompleted();
    else
        task->taskCompleted();
}

// The handle is taken by value so that it outlives the caller's frame during the wait. The routine
// belongs to the vehicle's component, so hiding the volume does not stop it.
Routine truckDetection::blinkCheckpoint(Handle<GameObject> checkpoint) {
    setActive(checkpoint, false);
    co_await wait(0.2);
    setActive(checkpoint, true);
}

// truckObjects, checkPoint, DestinationEmpty --------------------------------------------------------------

truckObjects* truckObjects::instance() { return registeredInstance<truckObjects>(); }
void truckObjects::awake() { registerInstance(this); }
void truckObjects::start() {
    for (const Handle<GameObject>& g : allObjects) setActive(g, false);
}

void checkPoint::onTriggerEnter(Collider& other) {
    if (ownTagged(other, tags::kChkpoint)) other.gameObject()->setActive(false);
}

void DestinationEmpty::onTriggerEnter(Collider& other) {
    if (bodyTagged(other, tags::kPlayer1)) setActive(Destin, true);
}

// Failures -----------------------------------------------------------------------------------------------

void LevelFail::onCollisionEnter(const Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->compareTag(tags::kEnv)) return;
    // The camera is switched off before the failure is reported, so it no longer follows the
    // vehicle.
    if (CarCamera* cam = findObjectOfType<CarCamera>()) cam->setEnabled(false);
    if (GameController* gc = GameController::instance()) gc->levelFail();
}

void waterSplash::onTriggerEnter(Collider& other) {
    // A collider that matches both tags is treated as the vehicle and does not fail the level.
    if (bodyTagged(other, tags::kDrop) && !bodyTagged(other, tags::kPlayer1))
        if (GameController* gc = GameController::instance()) gc->levelFail();
}

void waterSplash::onEnable() { listen(); }

void waterSplash::start() { listen(); }

// Can be called repeatedly: if the current water is already listened to, nothing happens. With
// `water` empty at onEnable, both handles are null and it returns; start then subscribes once
// `water` has been set. On a change of water the old subscription is dropped first.
void waterSplash::listen() {
    if (listening_.get() == water.get()) return;
    onDisable();
    if (WaterVolume* w = water.get()) {
        w->entered.add(this, &waterSplash::bodyEntered);
        listening_ = w;
    }
}

// Unsubscribes from listening_, not `water`, because `water` may have been reassigned since the
// subscription was made.
void waterSplash::onDisable() {
    if (WaterVolume* w = listening_.get()) w->entered.remove(this, &waterSplash::bodyEntered);
    listening_ = {};
}

void waterSplash::bodyEntered(Rigidbody* body) {
    if (body && body->gameObject()->compareTag(tags::kDrop) &&
        !body->gameObject()->compareTag(tags::kPlayer1))
        if (GameController* gc = GameController::instance()) gc->levelFail();
}

// Chest --------------------------------------------------------------------------------------------------

void Chast_box_script::onTriggerEnter(Collider& other) {
    // One chest pays once: the vehicle bouncing in and out of it within its last two seconds must not
    // pay again.
    if (opened_ || !bodyTagged(other, tags::kPlayer1)) return;
    // Set before any effect and not reset here, so later entries return early even if the chest
    // object is switched on again.
    opened_ = true;
    setActive(ChastBoxClose, false);
    if (AudioSource* a = audioSource.get()) a->playOneShot(audioClip);
    setActive(ChastBoxOpen, true);
    setActive(ChastBoxPanal, true);
    brakeSceneVehicle();
    PrefStore& p = Runtime::current().prefs();
    // Adds to the stored total, with the key's fallback standing in for a missing entry: 120 coins
    // become 170.
    p.setInt(keys::coins.name, p.getInt(keys::coins.name, keys::coins.fallback) + kCoins);
    startRoutine(vanish());
}

Routine Chast_box_script::vanish() {
    co_await wait(2.0);
    gameObject()->setActive(false);
}

// Releases the brake put on when the chest was opened, with a lower drag than the 0.1 left by the
// fade overlay.
void Chast_box_script::OkbtnChast() {
    brakeSceneVehicle(0.01f);
    if (AdsHandler* ads = findAdsHandler()) ads->HideMediumBannerEvent();
    setActive(ChastBoxPanal, false);
}

// Character and barriers ---------------------------------------------------------------------------------

void thirdPersonDetection::onTriggerEnter(Collider& other) {
    if (!ownTagged(other, tags::kTruckEnter)) return;
    if (GameController* gc = GameController::instance()) setActive(gc->enterTruckBtn, true);
}

// Until the conversation has set truckEnter, leaving a volume keeps the button as it is.
void thirdPersonDetection::onTriggerExit(Collider& /*other*/) {
    levelManager* lm = levelManager::instance();
    if (!lm || !lm->truckEnter) return;
    if (GameController* gc = GameController::instance()) setActive(gc->enterTruckBtn, false);
}

void BarierHandler::onTriggerEnter(Collider& other) {
    if (bodyTagged(other, tags::kPlayer)) startRoutine(run(0.1f));
}

void BarierHandler::onTriggerExit(Collider& other) {
    if (bodyTagged(other, tags::kPlayer)) startRoutine(run(2.5f));
}

// The animator is enabled just for the given time, so its animation advances by that much and then
// holds. The handle guards against the animator being destroyed during the wait.
Routine BarierHandler::run(float seconds) {
    Animator* a = gameObject()->getComponentInChildren<Animator>(true);
    if (!a) co_return;
    Handle<Animator> h(a);
    a->setEnabled(true);
    co_await wait(seconds);
    if (Animator* still = h.get()) still->setEnabled(false);
}

void Prticalon::onTriggerEnter(Collider& other) {
    if (bodyTagged(other, tags::kPlayer1)) setActive(firstChild(gameObject()), true);
}

// Race levels --------------------------------------------------------------------------------------------

void ManagePlayerMDS::onTriggerEnter(Collider& other) {
    if (!ownTagged(other, tags::kOpponent)) return;
    Log::info("index  " + std::to_string(index));
    ++index;
    Log::info("index  " + std::to_string(index));
    // Equality, not "at least": a third opponent raises index to 3 and returns here, so the ending
    // starts once.
    if (index != 2) return;
    // An assigned JeepAi takes precedence; the racing kit is searched for only without one.
    if (JeepAi)
        setActive(JeepAi, true);
    else if (RaceOpponents* kit = findObjectOfType<RaceOpponents>())
        kit->activateJeep();
    startRoutine(endRace());
}

// The waits add up to 6 s. The callback, if set, replaces the race controller's LevelComplete
// rather than adding to it.
Routine ManagePlayerMDS::endRace() {
    co_await wait(5.0);
    co_await wait(1.0);
    if (raceLevelComplete)
        raceLevelComplete();
    else if (gameManagerRace* race = gameManagerRace::instance())
        race->LevelComplete();
    else
        Log::warning("ManagePlayerMDS: no race controller to end the level");
}

// Utilities ----------------------------------------------------------------------------------------------

void resetPos::onEnable() {
    GameObject* dust = dustParticle.get();
    if (!dust) return;
    GameObject* parent = nullptr;
    if (instantiateThings* it = instantiateThings::instance()) parent = it->parentObj.get();
    // The copy gets the identity rotation (w comes first in glm::quat), so the dust ignores this
    // object's tilt. Without a registered instantiateThings the parent is null.
    instantiate(*dust, transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
}

// Only the height changes: with yValue 0, an object at (3, 7, 5) ends at (3, 0, 5).
void resetPos::onDisable() {
    glm::vec3 p = transform().position();
    p.y = yValue;
    transform().setPosition(p);
}

freeMode* freeMode::instance() { return registeredInstance<freeMode>(); }
void freeMode::awake() { registerInstance(this); }
void freeMode::update() {
    if (!fuel) return;
    // Scaling by the frame time makes the drain independent of frame rate: a full bar of 1.0 lasts
    // about 100 s.
    if (Image* bar = fuelBar.get()) bar->setFillAmount(bar->fillAmount() - 0.01f * Time::deltaTime());
}

// timeDestroy is read during awake, so a value assigned later does not alter the delay.
void DestroyTime::awake() { destroy(gameObject(), timeDestroy); }

void Rotate::start() { angle_ = transform().eulerAngles(); }
// The angle is accumulated in angle_ rather than read back from the transform, so rotations set
// elsewhere after start are overwritten. At 359 degrees a 0.02 s frame adds 2, giving 361, which
// wraps to 1.
void Rotate::update() {
    angle_.y += 100.0f * Time::deltaTime();
    if (angle_.y >= 360.0f) angle_.y -= 360.0f;
    transform().setEulerAngles(angle_);
}

instantiateThings* instantiateThings::instance() { return registeredInstance<instantiateThings>(); }
void instantiateThings::awake() { registerInstance(this); }

}  // namespace br
