/*
 * Hitches a trailer to the truck and guides the player through it. When a pin enters a volume
 * tagged as a connector, the connector starts the trailer's mission, moves the trailer to the pin,
 * closes the hinge and destroys its own object. The mission start travels as an event, and the
 * pointer subscribed to it then turns towards the finish target. Until the connector is gone, the
 * guide reads its pose every frame to choose the hint text and the camera's view.
 */
#include "missions/trailer_coupling.h"

#include <cmath>
#include <cstdio>

#include "missions/mission_scripts.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/center_of_mass.h"

namespace br {
namespace {

struct TrailerEvents {
    Event<int, GameObject*> missionStart;
    Event<> successBonus;
};

// The events belong to the current Runtime, so adding, removing and raising must happen under the
// same one to meet.
TrailerEvents& events() { return Runtime::current().local<TrailerEvents>(); }

}  // namespace

Event<int, GameObject*>& Dorse::_Mission_OnStart() { return events().missionStart; }
Event<>& Dorse::_OnSuccesBonus() { return events().successBonus; }

void Dorse::OnStartMission() {
    // The flag is hidden even without a finish target, but then no event is raised.
    if (GameObject* f = startFlag.get()) f->setActive(false);
    // Coupling starts the trailer's mission, so the pointer leads to where the load goes.
    if (GameObject* goal = finishTarget.get()) _Mission_OnStart().raise(missionId, goal);
}

void JointConnector::OnConnectJoint(GameObject* pin) {
    if (!pin) return;
    GameObject* trailer = dorse.get();
    if (trailer) {
        if (auto* d = trailer->getComponent<Dorse>()) d->OnStartMission();
        // Only the position changes; the trailer keeps its rotation. The move comes before the
        // hinge is enabled, so the joint closes with the trailer already at the pin.
        trailer->transform().setPosition(pin->transform().position());
    }
    if (HingeJoint* joint = kasaJoint.get()) {
        Rigidbody* body = pin->getComponent<Rigidbody>();
        // The pin may be a bodiless child of the truck, so the body is then looked for among its
        // parents.
        if (!body) body = pin->getComponentInParent<Rigidbody>();
        joint->setConnectedBody(body);
        // The hinge waits disabled in the level (a hinge without a body would pin the trailer in place).
        joint->setEnabled(true);
    }
    if (GameObject* flag = pointFlag.get()) flag->setActive(false);
    // Removing the connector prevents a second coupling and makes CouplingGuide hide its hint.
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

void MissionNavigation::onEnable() {
    // Subscribed only while enabled: a mission started while this is disabled is missed.
    Dorse::_Mission_OnStart().add(this, &MissionNavigation::Dorse__Mission_OnStart);
}

void MissionNavigation::onDisable() {
    Dorse::_Mission_OnStart().remove(this, &MissionNavigation::Dorse__Mission_OnStart);
}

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
    // Turned every frame, as either end may move; if the target is gone, the pointer keeps its
    // last direction.
    if (p && t) p->transform().lookAt(t->transform().position());
}

std::string couplingAdvice(glm::vec3 pin, glm::vec3 truckForward, glm::vec3 point, glm::vec3 facing) {
    const glm::vec3 toPoint{point.x - pin.x, 0.0f, point.z - pin.z};
    const float distance = glm::length(toPoint);
    if (distance > 25.0f) return "Hitch up the trailer: follow the line to it";
    glm::vec3 on{facing.x, 0.0f, facing.z}, fwd{truckForward.x, 0.0f, truckForward.z};
    // A nearly vertical vector leaves no ground direction, and normalizing it would divide by
    // almost zero.
    if (glm::length(on) < 1e-4f || glm::length(fwd) < 1e-4f) return "Back onto the yellow ring";
    on = glm::normalize(on);
    fwd = glm::normalize(fwd);
    // Metres the pin stands ahead of the ring: with the ring at z = 0 facing +z and the pin at z =
    // 6, toPoint is -6 along z and this gives 6.
    const float ahead = -glm::dot(toPoint, on);
    if (glm::dot(fwd, on) < 0.8f || ahead < 0.5f)
        return "Drive past the trailer and stop in the lane ahead of it";
    // Which side of the truck the ring is on: the side to steer to while backing.
    const glm::vec3 right{fwd.z, 0.0f, -fwd.x};
    // Angle off the truck's tail, in radians. With the truck facing +z and the ring 1 m right and
    // 10 m behind, atan2(1, 10) is about 0.1, above the 0.06 dead band, so the advice is to steer
    // right.
    const float side = std::atan2(glm::dot(toPoint, right), -glm::dot(toPoint, fwd));
    const char* steer = side > 0.06f ? ", steer right" : side < -0.06f ? ", steer left" : "";
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Back onto the ring: %.1f m%s", static_cast<double>(distance),
                  steer);
    return buffer;
}

bool inFrontOfTrailer(glm::vec3 pin, glm::vec3 truckForward, glm::vec3 point, glm::vec3 facing,
                      float metres) {
    glm::vec3 on{facing.x, 0.0f, facing.z}, fwd{truckForward.x, 0.0f, truckForward.z};
    const glm::vec3 rel{pin.x - point.x, 0.0f, pin.z - point.z};
    if (glm::length(on) < 1e-4f || glm::length(fwd) < 1e-4f || glm::length(rel) > metres) return false;
    on = glm::normalize(on);
    // Looser than couplingAdvice: headings up to 60 degrees off pass instead of about 37, and the
    // pin may be up to 1 m behind the ring.
    return glm::dot(glm::normalize(fwd), on) > 0.5f && glm::dot(rel, on) > -1.0f;
}

void CouplingGuide::lookBack(bool back, GameObject* truck) {
    CarCamera* cam = camera.get();
    GameObject* v = view.get();
    // Acts only on a change. A repeated raise would save the rear view's own settings as the ones
    // to restore.
    if (!cam || !v || back == raised_) return;
    raised_ = back;
    if (back) {
        followed_ = cam->target;
        distance_ = cam->distance;
        height_ = cam->height;
        cam->target = v;
        cam->distance = backingDistance;
        cam->height = backingHeight;
        // It eases from the truck to its place, so the view does not jump.
        if (truck) v->transform().setPosition(truck->transform().position());
    } else {
        cam->target = followed_;
        cam->distance = distance_;
        cam->height = height_;
    }
}

void CouplingGuide::update() {
    GameObject* panel = hint.get();
    if (!panel) return;
    const JointConnector* c = connector.get();
    const levelTask* task = levelTask::instance();
    GameObject* truck = GameObject::findWithTag("Player1");
    Transform* pin = truck ? truck->transform().find("HitchPin") : nullptr;
    // When this holds, the connector, truck and pin all exist, so the code after the early return
    // uses them unchecked.
    const bool show =
        c && pin && task && task->isActiveAndEnabled() && task->taskNumber < 1 && Time::timeScale() > 0.0f;
    if (panel->activeSelf() != show) panel->setActive(show);
    if (!show) {
        // Paused, the view stays as it is; coupled (or the level over), it follows the truck again.
        if (Time::timeScale() > 0.0f) lookBack(false, truck);
        return;
    }
    const glm::vec3 point = c->transform().position(), facing = c->transform().forward();
    const glm::vec3 forward = truck->transform().forward();
    // From behind and low, the truck hides what it backs onto.
    lookBack(inFrontOfTrailer(pin->position(), forward, point, facing, 22.0f), truck);
    if (GameObject* v = view.get(); v && raised_) {
        // Nearer the ring than the truck: the ring shows above the driving controls.
        const glm::vec3 wanted = pin->position() + 0.7f * (point - pin->position());
        // Share of the remaining way covered this frame, independent of frame rate: about 5% at 60
        // fps and 9.5% at 30 fps, the same as two 60 fps steps.
        const float k = 1.0f - std::exp(-3.0f * Time::deltaTime());
        v->transform().setPosition(v->transform().position() + (wanted - v->transform().position()) * k);
        v->transform().setRotation(truck->transform().rotation());
    }
    if (Text* t = text.get()) t->setText(couplingAdvice(pin->position(), forward, point, facing));
}

void targetCamera::start() {
    // The search waits 1 s, so a vehicle created shortly after the scene starts is still found.
    invoke(
        "FindingPlayer", [this] { FindingPlayer(); }, 1.0f);
}

void targetCamera::FindingPlayer() {
    // Finding nothing leaves `player` as it was.
    if (auto* com = findObjectOfType<CenterOfMass>()) player = com->gameObject();
}

}  // namespace br
