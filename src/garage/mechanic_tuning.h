#pragma once
// Wheel tuning of one vehicle: four normalised values (wheel radius, rim offset, spring length and spring
// strength) mapped linearly onto the vehicle's ranges and applied to all of its wheels. The values are
// saved per vehicle under a key prefix and applied when the vehicle is created; whatever changes them
// at run time (the tuning sliders) gets the change applied on the next frame.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class WheelController;

/// A vehicle's key prefix and factory tuning values.
struct MechanicDefault {
    std::string KEY;
    float wheelRadius = 0.5f;
    float wheelOfset = 0.5f;
    float springLength = 0.5f;
    float springStrength = 0.5f;
};

class MechanicTuning : public Component {
  public:
    MechanicDefault MDefault;
    /// The wheels to tune.
    std::vector<Handle<WheelController>> Wc;

    /// Tuning values (normally 0 to 1) and their ranges: radius = minRadius + wheelRadius * maxRadius,
    /// spring length = minSpringLength + maxSpringLength * springLength (metres), spring force =
    /// minSpringStrength + maxSpringStrength * springStrength (newtons), rim offset = maxOffset *
    /// wheelOfset (metres). The "max" fields are scales, not upper bounds.
    float wheelRadius = 0.5f, minRadius = 0.4f, maxRadius = 0.2f;
    float springLength = 0.5f, minSpringLength = 0.2f, maxSpringLength = 0.3f;
    float springStrength = 0.5f, minSpringStrength = 8000.0f, maxSpringStrength = 16000.0f;
    float wheelOfset = 0.5f, maxOffset = 0.2f;

    /// Tyre radius in metres from the current radius value.
    float CurrentRadius() const { return minRadius + wheelRadius * maxRadius; }

    /// Reads the stored values (factory values when absent) and applies them to every wheel.
    void awake() override;
    /// Applies the values that changed since they were applied last.
    void update() override;

    /// Stores the factory values and takes them (applied on the next frame).
    void SetDefaults();
    /// Stores the current values.
    void SaveSetting();

  private:
    void applyRadius(WheelController& wc, bool restart) const;

    float tempRadius = 0.0f, tempSpringLength = 0.0f, tempSpringStrength = 0.0f, tempWheelOffse = 0.0f;
};

}  // namespace br
