#include "vehicle/drivetrain_helpers.h"

#include <glm/glm.hpp>

#include "platform/core/game_object.h"

namespace br {
namespace {

// The steps every helper takes; `axis` is the stretch axis (0 X, 1 Y, 2 Z). Returns the span, or a
// negative value when a reference is missing (nothing is moved then).
float follow(Component& self, GameObject* anchor, GameObject* a, GameObject* b, GameObject* part, int axis,
             GameObject* placeAt, GameObject* aimAt) {
    if (!anchor || !a || !b || !part || !placeAt || !aimAt) return -1.0f;
    Transform& own = self.transform();
    own.setPosition(anchor->transform().position());
    const float span = glm::distance(a->transform().position(), b->transform().position());
    glm::vec3 scale(1.0f);
    scale[axis] = span / kStretchUnit;
    part->transform().setLocalScale(scale);
    part->transform().setPosition(placeAt->transform().position());
    const glm::vec3 target = aimAt->transform().position();
    // Coincident points leave the aim as it was: there is no direction to face.
    if (glm::distance(target, own.position()) > 1e-6f) own.lookAt(target);
    return span;
}

}  // namespace

void SuspensionSystem::lateUpdate() {
    follow(*this, ConnectPoint.get(), UP.get(), DOWN.get(), SPRING.get(), 1, DOWN.get(), UP.get());
}

void Differential::lateUpdate() {
    GameObject* left = LEFT.get();
    GameObject* right = RIGHT.get();
    GameObject* part = SPRING.get();
    if (!left || !right || !part) return;
    Transform& own = transform();
    own.setPosition(left->transform().position());
    const float span = glm::distance(left->transform().position(), right->transform().position());
    part->transform().setLocalScale({span / kStretchUnit, 1.0f, 1.0f});
    // The housing sits halfway along the axle, in its parent's space.
    if (GameObject* c = CENTER.get()) c->transform().setLocalPosition({0.0f, 0.0f, span * 0.5f});
    part->transform().setPosition(left->transform().position());
    if (span > 1e-6f) own.lookAt(right->transform().position());
}

void CenterDifferential::lateUpdate() {
    follow(*this, ConnectPoint.get(), CENTER.get(), DIFF.get(), SHAFT.get(), 2, CENTER.get(), DIFF.get());
}

}  // namespace br
