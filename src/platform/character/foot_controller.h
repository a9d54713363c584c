#pragma once
// The on-foot character: a capsule body that walks on the ground under the keyboard (W A S D or the
// arrows), a gamepad (axes "Horizontal" and "Vertical") or an on-screen stick (a touch, or the left mouse
// button, held inside the stick's rect pushes towards the touch). Directions are taken relative to the
// camera that follows it, so "up" always walks away from the viewer. The body stays upright; it turns to
// face where it walks.

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class Animator;
class GameObject;
class Rigidbody;

class FootController : public Component {
  public:
    /// Walking speed, m/s.
    float speed = 4.0f;
    /// How fast it turns to its walking direction, degrees per second.
    float turnSpeed = 540.0f;
    /// The on-screen stick (an object with a RectLayout); empty: no touch input.
    Handle<GameObject> stick;
    /// The stick's knob (a child with a RectLayout, centred): moved towards the push, back when let go.
    Handle<GameObject> stickThumb;
    /// The camera whose heading the input is relative to; empty: world axes (up is +Z).
    Handle<GameObject> viewer;
    /// Told "speed" (m/s) every frame, for the walk cycle.
    Handle<Animator> animator;
    /// Set by game code (autopilot, tests): walk this way (x, z in the viewer's frame) instead of reading
    /// the input while non-zero.
    glm::vec2 forcedInput{0.0f};

    /// The input of this frame: x right, y forward, length at most 1.
    glm::vec2 input() const;
    /// The direction it walks in the world (unit, or zero), from an input.
    glm::vec3 worldDirection(glm::vec2 in) const;

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onDisable() override;

  private:
    glm::vec2 stickInput() const;
    Rigidbody* body_ = nullptr;
};

/// A camera that follows its target from behind at a fixed height and distance, easing into place.
class FollowCamera : public Component {
  public:
    Handle<GameObject> target;
    float distance = 6.0f;
    float height = 3.0f;
    float lookHeight = 1.2f;
    /// Per second; higher is stiffer.
    float damping = 5.0f;

    void onEnable() override { snap_ = true; }
    void lateUpdate() override;

  private:
    bool snap_ = true;
    float yaw_ = 0.0f;
};

}  // namespace br
