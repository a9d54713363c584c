#pragma once
// The wheel-physics package's centre-of-mass marker: sits on a vehicle and sets the centre of mass of the
// vehicle's Rigidbody (on this object or the nearest parent) to this object's origin plus `offset`.
// Vehicles carry their mass low so that they do not roll over in turns.

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace br {

class Rigidbody;

class CenterOfMass : public Component {
  public:
    /// Offset from this object's origin in its local space, metres.
    glm::vec3 offset{0.0f, -0.3f, 0.0f};

    /// Applies `offset` to the body now (also done when the component is enabled and when it starts, so
    /// that an offset set just after adding it counts).
    void apply();
    /// The body whose centre of mass this sets, or null.
    Rigidbody* body() const;

    void onEnable() override { apply(); }
    void start() override { apply(); }
};

}  // namespace br
