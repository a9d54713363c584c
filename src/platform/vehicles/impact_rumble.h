#pragma once
// Rumbles the gamepad when the player's vehicle hits something: the harder the hit, the stronger and
// longer (bumps below `threshold` m/s are not felt).

#include "platform/core/component.h"

namespace br {

class ImpactRumble : public Component {
  public:
    /// Relative speed of a hit below which nothing rumbles, m/s.
    float threshold = 2.5f;
    /// Relative speed at which the rumble is at full strength, m/s.
    float fullAt = 12.0f;

    void onCollisionEnter(const Collision& collision) override;
};

}  // namespace br
