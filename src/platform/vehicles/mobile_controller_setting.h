#pragma once
// The car-physics package's global choice of on-screen driving controls. The main menu sets it; the car
// input reads it every frame. It lives per runtime and starts at the package default, touch buttons:
// nothing stores it (the menu keeps its own copy of the choice).

namespace br {

enum class MobileController {
    TouchScreen,    // left / right buttons beside the pedals
    Gyro,           // tilt the device to steer
    SteeringWheel,  // an on-screen wheel turned with a finger
};

class MobileControllerSetting {
  public:
    static MobileController current();
    static void set(MobileController controller);
    /// "TouchScreen", "Gyro" or "SteeringWheel" (for logs and the automation driver).
    static const char* name(MobileController controller);
};

}  // namespace br
