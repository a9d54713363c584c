#pragma once
// Drives the engine sound from the vehicle: the controller's carRpm (engine speed over 1000) times
// `accelerationSpeed`, kept between idle and the top rpm; silent in the garage; winding down after the
// finish line.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class CarController;
class EngineSound;

class CarSoundSystem : public Copyable<CarSoundSystem> {
  public:
    Handle<CarController> CControl;
    Handle<EngineSound> RC;
    float accelerationSpeed = 1000.0f;
    float maxRPM = 7000.0f;
    float idle = 900.0f;
    /// The engine rpm computed last.
    float rpm = 900.0f;

    /// The engine rpm a controller's carRpm gives: |carRpm| x accelerationSpeed, between idle and maxRPM.
    float engineRpmFor(float carRpm) const;

    void start() override;
    void update() override;
    /// The finish line was crossed: the engine winds down for the rest of the scene.
    void FinishDedect__OnFinishLine() { en_ = false; }
    bool following() const { return en_; }

  private:
    bool en_ = true;
};

}  // namespace br
