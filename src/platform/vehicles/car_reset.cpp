#include "platform/vehicles/car_reset.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/input.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/wheel_controller.h"

namespace br {
namespace {

// Upside down or on its side: its up axis points less than this far up.
constexpr float kTipped = 0.3f;
// Stuck: a pedal pushed at least this far while slower than kCrawl m/s.
constexpr float kPushing = 0.5f;
constexpr float kCrawl = 0.5f;
// The ground a vehicle is put on may be no steeper than this (normal's up component).
constexpr float kFlatEnough = 0.8f;

glm::vec3 flatForward(const glm::quat& q) {
    glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
    f.y = 0.0f;
    if (glm::length(f) < 1e-3f) {
        // Nose straight up or down: its roof or floor tells the heading.
        f = q * glm::vec3(0.0f, 1.0f, 0.0f);
        f.y = 0.0f;
    }
    return glm::length(f) < 1e-3f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::normalize(f);
}

/// Upright, turned about the vertical to face `forward` (+Z turned towards +X by a positive angle).
glm::quat headingOf(const glm::vec3& forward) {
    return glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

CarController* CarReset::car() const { return getComponent<CarController>(); }

void CarReset::start() {
    if (!car() || !getComponent<Rigidbody>())
        Log::warning("car reset on " + gameObject()->name() + " needs a car controller and a Rigidbody");
}

void CarReset::update() {
    if (keyboard && Input::getKeyDown(KeyCode::R)) ResetBtn();
}

void CarReset::fixedUpdate() {
    CarController* c = car();
    Rigidbody* rb = getComponent<Rigidbody>();
    if (!c || !rb || !c->running()) return;
    const float dt = Time::fixedDeltaTime();
    const glm::quat q = rb->rotation();
    const float up = (q * glm::vec3(0.0f, 1.0f, 0.0f)).y;
    int grounded = 0;
    const std::vector<WheelController*> wheels = c->wheels();
    for (WheelController* w : wheels) grounded += w->isGrounded() ? 1 : 0;
    const float speed = glm::length(rb->velocity());
    const bool slow = speed < kCrawl;
    const bool pushing = c->isActiveAndEnabled() && (c->throttleInput > kPushing || c->brakeInput > kPushing);
    const bool tipped = up < kTipped && slow;
    const bool stuck = slow && (pushing || grounded == 0);
    if (tipped || stuck)
        trouble_ += dt;
    else
        trouble_ = 0.0f;
    if (trouble_ >= delay) {
        standUp(false);
        return;
    }
    // Remember where it last stood well on all its wheels.
    sinceSafe_ += dt;
    if (up > 0.95f && grounded == static_cast<int>(wheels.size()) && sinceSafe_ >= 0.5f) {
        sinceSafe_ = 0.0f;
        haveSafe_ = true;
        safePosition_ = rb->position();
        safeForward_ = flatForward(q);
    }
}

bool CarReset::placeOnGround(glm::vec3 at, glm::vec3 forward) {
    Rigidbody* rb = getComponent<Rigidbody>();
    RaycastHit hit;
    if (!PhysicsWorld::get().raycast(at + glm::vec3(0.0f, 6.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 60.0f, hit,
                                     TriggerQuery::Ignore, rb))
        return false;
    if (hit.normal.y < kFlatEnough) return false;
    // High enough that the wheels hang free above the ground; the springs catch it within a second.
    float drop = 0.0f;
    if (CarController* c = car())
        for (WheelController* w : c->wheels())
            drop = std::max(drop, -w->transform().localPosition().y + w->springLength() + w->radius());
    const glm::quat heading = headingOf(forward);
    transform().setRotation(heading);
    transform().setPosition(hit.point + glm::vec3(0.0f, drop + 0.1f, 0.0f));
    return true;
}

void CarReset::ResetBtn() { standUp(true); }

void CarReset::standUp(bool toOwnPlace) {
    CarController* c = car();
    Rigidbody* rb = getComponent<Rigidbody>();
    if (!c || !rb) return;
    const glm::vec3 here = rb->position();
    const glm::vec3 forward = flatForward(rb->rotation());
    glm::vec3 placeAt{0.0f}, placeForward{0.0f, 0.0f, 1.0f};
    const bool own = toOwnPlace && resetPlace && resetPlace(placeAt, placeForward) &&
                     glm::length(glm::vec2(placeForward.x, placeForward.z)) > 1e-3f;
    if (own) {
        placeForward.y = 0.0f;
        placeForward = glm::normalize(placeForward);
    }
    const bool placed = (own && placeOnGround(placeAt, placeForward)) || placeOnGround(here, forward) ||
                        (haveSafe_ && placeOnGround(safePosition_, safeForward_));
    if (!placed) {
        Log::warning("car reset: no flat ground under " + gameObject()->name() + "; stood it up where it is");
        transform().setRotation(headingOf(forward));
        transform().setPosition(here + glm::vec3(0.0f, 1.0f, 0.0f));
    }
    rb->setVelocity(glm::vec3(0.0f));
    rb->setAngularVelocity(glm::vec3(0.0f));
    c->resetMotion();
    trouble_ = 0.0f;
    ++resets_;
    resetDone.raise();
}

}  // namespace br
