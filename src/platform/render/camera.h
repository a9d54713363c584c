#pragma once
// A perspective camera at its object's transform, looking along forward (+Z). The window draws the scene
// with the main camera: the enabled camera on an active object with the highest priority.

#include <glm/glm.hpp>

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace br {

/// A half-line from `origin` along the unit vector `direction`.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 getPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// Among enabled cameras the highest priority is the main one (ties: first in hierarchy order).
    int priority = 0;
    /// Colour of the screen behind the scene.
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    /// The main camera, or null when no enabled camera is on an active object.
    static Camera* main();

    /// World to camera space (right-handed, camera looking down -Z as OpenGL expects).
    glm::mat4 viewMatrix() const;
    /// Camera space to clip space for a screen of the given width / height (values <= 0 read as 1).
    glm::mat4 projectionMatrix(float aspect) const;

    /// The ray from the camera through a screen point in pixels (origin bottom-left) of a screen of
    /// `screen` pixels; it starts on the near plane.
    Ray screenPointToRay(glm::vec2 point, glm::vec2 screen) const;
    /// A world point in screen pixels (origin bottom-left); z is the distance in front of the camera
    /// (negative behind it).
    glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::vec2 screen) const;
};

}  // namespace br
