#pragma once
// The car-physics package's camera: follows a vehicle from behind and above, easing into place every
// frame and looking at it. Disabling the component leaves the camera where it is (the game does so when
// a level fails).

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class GameObject;

class CarCamera : public Component {
  public:
    /// What to follow; empty: the first active car controller's object in the scene, looked up each frame
    /// until one is found.
    Handle<GameObject> target;
    /// Metres behind the target, and above it.
    float distance = 9.0f;
    float height = 3.5f;
    /// Height above the target's origin that the camera looks at, metres.
    float lookHeight = 1.0f;
    /// How quickly the camera closes the gap, per second (higher is stiffer).
    float damping = 4.0f;
    /// Metres of room the camera keeps round it: a wall, a slope or a tree between it and the vehicle
    /// brings it in front of them instead of into them (0: it goes where it wants).
    float clearance = 0.5f;

    /// Puts the camera in its place at once.
    void snap();

    void onEnable() override { snapNext_ = true; }
    void lateUpdate() override;

  private:
    GameObject* followed();
    glm::vec3 wanted(GameObject* t) const;
    glm::vec3 clear(GameObject* t, const glm::vec3& at) const;
    bool snapNext_ = true;
};

}  // namespace br
