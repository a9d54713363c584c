/*
 * Couples a trailer to the truck and points the player to its goal. A trigger contact on the pin
 * leads to the connector, which starts the mission, moves the trailer, closes the hinge and
 * destroys itself. The mission start travels as an event held by the current Runtime, so the
 * trailer and the pointer know nothing of each other; a pointer that is not enabled at that moment
 * misses it.
 */
#include "missions/trailer_coupling.h"

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/center_of_mass.h"

namespace br {
namespace {

struct TrailerEvents {
    Event<int, GameObject*> missionStart;
    Event<> successBonus;
};

TrailerEvents& events() { return Runtime::current().local<TrailerEvents>(); }

}  // namespace

Event<int, GameObject*>& Dorse::_Mission_OnStart() { return events().missionStart; }
Event<>& Dorse::_OnSuccesBonus() { return events().successBonus; }

void Dorse::OnStartMission() {
    if (GameObject* f = startFlag.get()) f->setActive(false);
    // Coupling starts the trailer's mission, so the pointer leads to where the load goes.
    if (GameObject* goal = finishTarget.get()) _Mission_OnStart().raise(missionId, goal);
}

void JointConnector::OnConnectJoint(GameObject* pin) {
    if (!pin) return;
    GameObject* trailer = dorse.get();
    if (trailer) {
        if (auto* d = trailer->getComponent<Dorse>()) d->OnStartMission();
        // The trailer is brought to the pin before the hinge is enabled, so the joint does not
        // start with the two apart.
        trailer->transform().setPosition(pin->transform().position());
    }
    if (HingeJoint* joint = kasaJoint.get()) {
        // The pin's own body comes first; a pin without one uses a body found through its parents.
        Rigidbody* body = pin->getComponent<Rigidbody>();
        if (!body) body = pin->getComponentInParent<Rigidbody>();
        joint->setConnectedBody(body);
        // The hinge waits disabled in the level (a hinge without a body would pin the trailer in place).
        joint->setEnabled(true);
    }
    if (GameObject* flag = pointFlag.get()) flag->setActive(false);
    destroy(gameObject());
}

void JointPin::onTriggerEnter(Collider& other) {
    GameObject* g = other.gameObject();
    if (!g || g->tag() != tags::kJointConnector) return;
    if (auto* c = g->getComponent<JointConnector>()) c->OnConnectJoint(gameObject());
}

void PIN::start() {
    auto* car = gameObject()->getComponent<CarController>();
    if (car && car->garageMode)
        if (GameObject* pins = PINGroup.get()) pins->setActive(false);
}

void MissionNavigation::awake() {
    if (GameObject* p = pointer.get()) p->setActive(false);
}

// Subscribing here and unsubscribing in onDisable with the same object and method keeps the event
// from calling a disabled pointer.
void MissionNavigation::onEnable() {
    Dorse::_Mission_OnStart().add(this, &MissionNavigation::Dorse__Mission_OnStart);
}

void MissionNavigation::onDisable() {
    Dorse::_Mission_OnStart().remove(this, &MissionNavigation::Dorse__Mission_OnStart);
}

// The mission id is ignored. A later start with a target simply replaces the current one, while a
// null target leaves the pointer as it was.
void MissionNavigation::Dorse__Mission_OnStart(int, GameObject* finishTarget) {
    if (!finishTarget) return;
    target_ = finishTarget;
    enMission_ = true;
    if (GameObject* p = pointer.get()) p->setActive(true);
}

void MissionNavigation::update() {
    if (!enMission_) return;
    GameObject* p = pointer.get();
    GameObject* t = target_.get();
    if (p && t) p->transform().lookAt(t->transform().position());
}

void targetCamera::start() {
    invoke(
        "FindingPlayer", [this] { FindingPlayer(); }, 1.0f);
}

void targetCamera::FindingPlayer() {
    // The search runs once per call; if no marker is found, player keeps its earlier value.
    if (auto* com = findObjectOfType<CenterOfMass>()) player = com->gameObject();
}

}  // namespace br
