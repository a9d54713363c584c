/*
 * Connects the truck, the character on foot, the cargo and the on-screen buttons to the mission
 * scripts. Getting in goes through TruckEntry::enterTruck(), whose inTruck_ flag also ends the
 * hold on the parked truck; FreeDriveStart and MissionAutopilot both call it. CargoLoader and
 * HornControl reach the vehicle and the horn through GameController. MissionAutopilot switches
 * control between CarInput and AiDriver, so that one of them drives at a time.
 */
#include "missions/mission_glue.h"

#include <cmath>

#include "missions/game_controller.h"
#include "missions/mission_scripts.h"
#include "missions/mission_triggers.h"
#include "platform/core/game_object.h"
#include "platform/core/instantiate.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/ai_driver.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"

namespace br {
namespace {

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->setActive(active);
}

CarController* getComponentInParentOf(const Component* c) {
    return c->gameObject()->getComponentInParent<CarController>();
}

// Polls the pointers instead of waiting for widget events, so a press that began elsewhere counts
// once it slides onto the widget. Touches that are ending or canceled are left out, as they can
// still be listed in the frame they finish.
bool held(GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    auto* rect = g->getComponent<RectLayout>();
    if (!rect) return false;
    const RectLayout::Rect r = rect->screenRect(Input::screenSize());
    for (const Touch& t : Input::touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && r.contains(t.position))
            return true;
    return Input::getMouseButton(0) && r.contains(Input::mousePosition());
}

}  // namespace

// Swaps the scene objects from walking to driving, once; later calls return at the flag. The
// CarController is left as it is, so enabling it is up to the caller.
void TruckEntry::enterTruck() {
    if (inTruck_) return;
    inTruck_ = true;
    setActive(character, false);
    setActive(characterControls, false);
    setActive(characterCamera, false);
    setActive(truckVolume, false);
    setActive(enterButton, false);
    setActive(goToTheTruck, false);
    setActive(carControls, true);
}

// Runs at each physics step, since gravity on a slope would otherwise set the disabled truck
// moving again.
void TruckEntry::fixedUpdate() {
    if (inTruck_) return;
    CarController* c = sceneCarController();
    if (!c || c->enabled()) return;
    if (Rigidbody* body = c->body()) {
        // Only its way along the ground is held: it still settles on its springs.
        body->setVelocity({0.0f, body->velocity().y, 0.0f});
        body->setAngularVelocity(glm::vec3(0.0f));
    }
}

void FreeDriveStart::start() {
    // After the controller's half-second hold on the character controls.
    invoke(
        "enter",
        [this] {
            if (TruckEntry* e = entry.get()) e->enterTruck();
            // GameController::start() left the car disabled and its sound off, and enterTruck()
            // changes neither.
            if (CarController* c = sceneCarController()) c->setEnabled(true);
            if (GameController* gc = GameController::instance()) setActive(gc->truckSound, true);
        },
        0.6f);
}

void CargoLoader::update() {
    if (loaded_) return;
    levelTask* task = levelTask::instance();
    if (!task || task->taskNumber < 1) return;
    // Set before the checks below, so loading is tried once, when the task number first reaches 1;
    // if the crate, truck or places are missing then, no cargo appears later.
    loaded_ = true;
    GameObject* crate = crateTemplate.get();
    GameController* gc = GameController::instance();
    GameObject* truck = gc ? gc->Activeplayer.get() : nullptr;
    if (!crate || !truck || places.empty()) return;
    for (int i = 0; i < count; ++i) {
        // Places are filled in turn and each full round sits 0.7 higher: with 4 places, i = 5 goes
        // to place 1, raised by 0.7. The point is in the truck's local space, so the stack follows
        // its tilt.
        const glm::vec3 local =
            places[static_cast<size_t>(i) % places.size()] +
            glm::vec3(0.0f, 0.7f * static_cast<float>(static_cast<size_t>(i) / places.size()), 0.0f);
        GameObject* c =
            instantiate(*crate, truck->transform().transformPoint(local), truck->transform().rotation());
        c->setName("Cargo" + std::to_string(i + 1));
        c->setTag(tags::kDrop);
        c->setActive(true);
        // Moving off with the truck: the crates start at its speed so they settle instead of sliding.
        if (auto* body = c->getComponent<Rigidbody>())
            if (auto* tb = truck->getComponent<Rigidbody>()) body->setVelocity(tb->velocity());
        crates.emplace_back(c);
    }
}

void HornControl::update() {
    const bool down = held(button.get()) || Input::getKey(KeyCode::H);
    if (down == sounding_) return;
    // Only changes of state get past the test above, so a held button starts the horn once. The
    // state is noted even without a controller.
    sounding_ = down;
    GameController* gc = GameController::instance();
    if (!gc) return;
    if (down)
        gc->hornPlay();
    else
        gc->hornStop();
}

bool MissionAutopilot::driving() const {
    AiDriver* d = driver_.get();
    return d && d->isActiveAndEnabled() && d->drive;
}

void MissionAutopilot::autoDrive() {
    GameObject* v = vehicle.get();
    if (!v || route.size() < 2) {
        Log::warning("autopilot: no vehicle or no way to drive");
        return;
    }
    // Time stopped by a pause would keep the truck from moving, so it resumes first.
    if (Time::timeScale() == 0.0f) {
        if (GameController* gc = GameController::instance()) gc->resume();
    }
    // A second press also cancels a pending wait; no driver may exist yet at that point, hence the
    // null check.
    if (driving() || waiting_) {
        waiting_ = false;
        if (AiDriver* d = driver_.get()) {
            d->drive = false;
            d->setEnabled(false);
        }
        if (auto* input = v->getComponent<CarInput>()) input->setEnabled(true);
        Log::info("autopilot: off");
        return;
    }
    TruckEntry* e = entry.get();
    if (e && !e->inTruck()) {
        waiting_ = true;
        Log::info("autopilot: waiting to get in");
        // Tried at once, so an entry that is already open does not cost a frame.
        update();
        return;
    }
    engage();
}

void MissionAutopilot::update() {
    if (!waiting_) return;
    TruckEntry* e = entry.get();
    levelManager* lm = levelManager::instance();
    // Getting in is open once the call is over.
    if (!e || !lm || !lm->truckEnter) return;
    waiting_ = false;
    e->enterTruck();
    lm->startLevel();
    engage();
}

void MissionAutopilot::engage() {
    GameObject* v = vehicle.get();
    if (!v) return;
    AiDriver* d = driver_.get();
    // The driver is created on first use and then kept, so its limits and route are set once;
    // later changes to route do not reach it.
    if (!d) {
        d = v->addComponent<AiDriver>();
        // Gentle enough that the cargo stays in the bed, and into the destination rather than beside it.
        d->skill = 0.35f;
        d->maxSpeedKmh = 50.0f;
        d->arriveDistance = 1.5f;
        d->setRoute(route, false);
        driver_ = d;
    }
    d->drive = true;
    d->setEnabled(true);
    // The player's pedals would release what the driver presses.
    if (auto* input = v->getComponent<CarInput>()) input->setEnabled(false);
    Log::info("autopilot: on");
}

void DustTrail::update() {
    auto* dust = getComponent<ParticleEmitter>();
    CarController* car = getComponentInParentOf(this);
    if (!dust || !car) return;
    const float speed = std::abs(car->forwardSpeed());
    // With ratePerTenMetres at 20, a speed of 15 gives a rate of 30. Reversing counts too through
    // the absolute value, while a speed of 1.5 or less, or one that is not finite, gives 0.
    dust->rate = std::isfinite(speed) && speed > 1.5f ? ratePerTenMetres * speed / 10.0f : 0.0f;
}

}  // namespace br
