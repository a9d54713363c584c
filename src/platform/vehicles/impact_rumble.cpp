/*
 * Converts the relative speed of a new contact into a single gamepad rumble.
 */
#include "platform/vehicles/impact_rumble.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/ui/gamepad.h"

namespace br {

void ImpactRumble::onCollisionEnter(const Collision& collision) {
    const float speed = glm::length(collision.relativeVelocity);
    if (!std::isfinite(speed) || speed < threshold) return;
    // At the default limits a 7.25 m/s hit gives a share of 0.5, so rumble receives 0.625 and
    // 0.245.
    const float share = std::clamp((speed - threshold) / std::max(0.1f, fullAt - threshold), 0.0f, 1.0f);
    Gamepad::rumble(0.25f + 0.75f * share, 0.12f + 0.25f * share);
}

}  // namespace br
