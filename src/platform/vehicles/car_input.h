#pragma once
// The car-physics package's input mapping: reads the keyboard, a gamepad (through named axes) and the
// on-screen controls of the chosen mobile scheme every frame, and sets the four inputs of the car
// controller on the same object. The strongest source wins on each input.
//
//   keyboard   W / Up: throttle, S / Down: brake and reverse, A D / Left Right: steer, Space: handbrake
//   gamepad    axis "Horizontal" steers (-1..1, shaped by the steering sensitivity setting), "Vertical"
//              drives (+) and brakes (-), "Handbrake" (0..1)
//   mobile     pedals (gas, brake, handbrake buttons) in every scheme, and for steering:
//                TouchScreen    the left and right buttons
//                Gyro           the sideways tilt, axis "Acceleration X" (in g)
//                SteeringWheel  the on-screen wheel, turned with a finger
// An on-screen button is an object with a RectLayout; it is held while a touch, or the left mouse
// button, is down inside its rect. The left, right and wheel objects are shown only in their scheme.

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/vehicles/mobile_controller_setting.h"

namespace br {

class CarController;
class GameObject;

class CarInput : public Component {
  public:
    static constexpr const char* kSteerAxis = "Horizontal";
    static constexpr const char* kDriveAxis = "Vertical";
    static constexpr const char* kHandbrakeAxis = "Handbrake";
    static constexpr const char* kTiltAxis = "Acceleration X";

    Handle<GameObject> gasButton, brakeButton, handbrakeButton, leftButton, rightButton, steeringWheel;
    /// Full lock at 1 / tiltSensitivity g of sideways tilt.
    float tiltSensitivity = 2.0f;
    /// The on-screen wheel turns this far each way (degrees) and springs back at this rate when let go.
    float wheelMaxAngle = 270.0f;
    float wheelReturnSpeed = 540.0f;  // degrees per second

    /// The on-screen wheel's angle, degrees (positive: turned clockwise, steering right).
    float wheelAngle() const { return wheelAngle_; }

    void start() override;
    void update() override;
    void onDisable() override;

  private:
    bool held(const Handle<GameObject>& button) const;
    float steeringWheelInput();
    void showScheme(MobileController scheme);

    float wheelAngle_ = 0.0f;
    int wheelFinger_ = -2;  // -2 none, -1 the mouse, else a finger id
    float wheelLastAngle_ = 0.0f;
    bool haveLastAngle_ = false;
    MobileController shown_ = MobileController::TouchScreen;
    bool schemeShown_ = false;
};

}  // namespace br
