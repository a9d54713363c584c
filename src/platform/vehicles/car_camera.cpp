/*
 * Each late update resolves a target, computes the ideal spot from its pose, eases toward it,
 * corrects for obstacles and only then aims, since the aim depends on the final position.
 */
#include "platform/vehicles/car_camera.h"

#include <cmath>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/view_clearance.h"
#include "platform/vehicles/car_controller.h"

namespace br {

GameObject* CarCamera::followed() {
    if (!target)
        if (CarController* car = findObjectOfType<CarController>()) target = car->gameObject();
    return target.get();
}

// Flattening the heading keeps pitch from swinging the camera up or down: with the defaults, a
// target at the origin facing +Z gives (0, 3.5, -9).
glm::vec3 CarCamera::wanted(GameObject* t) const {
    glm::vec3 forward = t->transform().forward();
    forward.y = 0.0f;
    // Looking straight up or down: keep behind along the world's forward.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    return t->transform().position() - forward * distance + glm::vec3(0, height, 0);
}

glm::vec3 CarCamera::clear(GameObject* t, const glm::vec3& at) const {
    // Written as a negated test so that a NaN clearance also skips the query.
    if (!(clearance > 0.0f)) return at;
    // From the point looked at: the vehicle's own colliders are round it and do not count.
    return clearView(t->transform().position() + glm::vec3(0, lookHeight, 0), at, clearance,
                     t->getComponent<Rigidbody>());
}

void CarCamera::snap() {
    GameObject* t = followed();
    if (!t) return;
    transform().setPosition(clear(t, wanted(t)));
    transform().lookAt(t->transform().position() + glm::vec3(0, lookHeight, 0));
    // Cleared only once placed; without a target the early return keeps the request pending.
    snapNext_ = false;
}

void CarCamera::lateUpdate() {
    GameObject* t = followed();
    if (!t) return;
    if (snapNext_) {
        snap();
        return;
    }
    // Exponential easing makes the pace independent of frame rate: damping 4 over 0.02 s closes
    // about 7.7% of the gap. Negative damping counts as 0, which stops the easing.
    float k = 1.0f - std::exp(-std::max(0.0f, damping) * Time::deltaTime());
    glm::vec3 p = transform().position();
    transform().setPosition(clear(t, p + (wanted(t) - p) * k));
    transform().lookAt(t->transform().position() + glm::vec3(0, lookHeight, 0));
}

}  // namespace br
