#pragma once
// The lamps at the back of a vehicle that tell others what it does: the brake lights glow while it
// brakes (the pedal while rolling forward, the throttle while rolling back, or the handbrake held), the
// reversing lights while it is in reverse gear. Purely visual: it recolours the lamps' materials.

#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class Material;

class VehicleLights : public Component {
  public:
    /// The lamps' materials (each lamp its own, or shared among a pair).
    std::vector<std::shared_ptr<Material>> brakeLamps;
    std::vector<std::shared_ptr<Material>> reverseLamps;
    Color brakeOff{0.45f, 0.05f, 0.04f, 1.0f};
    Color brakeOn{1.0f, 0.12f, 0.08f, 1.0f};
    Color reverseOff{0.55f, 0.56f, 0.58f, 1.0f};
    Color reverseOn{1.0f, 1.0f, 0.95f, 1.0f};

    bool braking() const { return braking_; }
    bool reversing() const { return reversing_; }

    void start() override;
    void update() override;

  private:
    bool braking_ = false;
    bool reversing_ = false;
    void paint();
};

class ParticleEmitter;
class GameObject;

/// A far level of detail: beyond `farDistance` metres from the main camera the small parts of a vehicle
/// (tread blocks, springs, axle and shaft, lamps: `details`) are hidden, which a few pixels would not show.
class VehicleLod : public Component {
  public:
    std::vector<Handle<GameObject>> details;
    float farDistance = 70.0f;

    bool far() const { return far_; }
    void lateUpdate() override;

  private:
    bool far_ = false;
};

/// The exhaust: a grey puff now and then at idle, a stream of them with the throttle open and the engine
/// working (`emitter` sits at the tailpipe, its up axis pointing out of it).
class ExhaustPuffs : public Component {
  public:
    Handle<ParticleEmitter> emitter;
    /// Puffs per second at idle and at full throttle and revs.
    float idleRate = 2.0f;
    float fullRate = 30.0f;

    void update() override;
};

}  // namespace br
