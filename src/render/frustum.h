#pragma once
// The six planes of a camera's view volume, for leaving out what cannot be seen. Free of OpenGL.

#include <array>
#include <glm/glm.hpp>

namespace br {

class Frustum {
  public:
    /// The volume of a view-projection matrix (OpenGL clip space).
    explicit Frustum(const glm::mat4& viewProj);
    /// False only when the box lies wholly outside one of the planes (it may still be hidden).
    bool intersects(const glm::vec3& boxMin, const glm::vec3& boxMax) const;
    /// Same for a sphere.
    bool intersects(const glm::vec3& center, float radius) const;

  private:
    std::array<glm::vec4, 6> planes_;  // inside: dot(plane.xyz, p) + plane.w >= 0
};

}  // namespace br
