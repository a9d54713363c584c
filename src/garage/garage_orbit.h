#pragma once
// The garage camera: one finger (or the mouse) turns it around the vehicle on the stand with momentum,
// two fingers (or the mouse wheel on the desktop) move it nearer or farther. Everything moves in the
// physics step, so speed, easing and decay follow the fixed rate. The view is saved when the garage
// closes and restored when it opens. Presses that start over the interface are ignored.

#include <glm/glm.hpp>
#include <set>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/input.h"

namespace br {

class PinchZoom;

/// True when a press at `point` (screen pixels, origin bottom-left, on a screen of Input::screenSize())
/// lands on the interface: a visible image, a button or a slider of an active widget.
bool overInterface(glm::vec2 point);

/// Measures the pinch of two fingers every physics step.
class PinchZoom : public Component {
  public:
    /// Pixels the two fingers came closer during the last step (negative when they spread); keeps its
    /// value while either finger is over the interface.
    float touchWhell = 0.0f;

    /// True when the touch started away from the interface.
    bool isValidTouch(const Touch& touch);
    void fixedUpdate() override;

  private:
    std::set<int> overUi_;  // fingers that went down on the interface
};

class garageOrbit : public Component {
  public:
    /// The orbit pivot; the camera (this object, a child of it) orbits only while it exists.
    Handle<GameObject> target;
    float distance = 6.0f;
    /// Mouse-drag gains.
    float xSpeed = 120.0f, ySpeed = 120.0f;
    /// Pitch limits, degrees.
    float yMinLimit = -20.0f, yMaxLimit = 80.0f;
    float distanceMin = 0.5f, distanceMax = 15.0f;
    /// Decay rate of the orbit velocity, per second.
    float smoothTime = 2.0f;
    bool saveEn = true;
    Handle<PinchZoom> touchZoom;
    /// Starting view: x pitch, y yaw, degrees.
    glm::vec3 defaultAngle{10.0f, 0.0f, 0.0f};

    /// Wraps once by 360 and clamps to min..max.
    static float ClampAngle(float angle, float min, float max);
    /// True when the touch started away from the interface.
    bool isValidTouch(const Touch& touch);

    void start() override;
    void fixedUpdate() override;
    /// Saves the view (when saveEn).
    void onDisable() override;

    /// Stops orbiting (something else drives the camera) or resumes from wherever the camera is now.
    void setOrbiting(bool on);
    bool orbiting() const { return orbitEn; }

    float pitch() const { return rotationXAxis; }
    float yaw() const { return rotationYAxis; }
    float targetDistance() const { return tDistance; }
    /// New zoom limits (a vehicle of another size on the stand): the distance moves into them.
    void setDistanceLimits(float min, float max);
    glm::vec2 velocity() const { return {velocityX, velocityY}; }

  private:
    void pickUpFromCamera();

    float rotationYAxis = 0.0f, rotationXAxis = 0.0f;
    float velocityX = 0.0f, velocityY = 0.0f;
    float tDistance = 0.0f;
    bool orbitEn = false;
    bool mouseOverUi_ = false;  // the held left button went down on the interface
    bool mouseWasDown_ = false;
    std::set<int> overUi_;
};

}  // namespace br
