/*
 * Places the Rigidbody's centre of mass at a point given relative to this object.
 */
#include "platform/vehicles/center_of_mass.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"

namespace br {

Rigidbody* CenterOfMass::body() const { return gameObject()->getComponentInParent<Rigidbody>(); }

void CenterOfMass::apply() {
    Rigidbody* rb = body();
    if (!rb) {
        Log::warning("centre of mass on " + gameObject()->name() + " has no Rigidbody on it or above it");
        return;
    }
    const Transform& bt = rb->transform();
    glm::vec3 world = transform().position() + transform().rotation() * offset;
    // Undoes the body's position, then its rotation, to express the world point in the body's
    // frame; scale is not taken into account.
    rb->setCenterOfMass(glm::inverse(bt.rotation()) * (world - bt.position()));
}

}  // namespace br
