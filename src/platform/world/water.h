#pragma once
// Still water: a flat surface at a level over a lake (a disc) or a river (a band along a line). Every
// physics step each body in it is held up by the weight of the water its colliders push aside (by how
// deep each part is under the surface) and slowed by drag; a body coming into the water or leaving it
// raises `entered` or `left` once, so a splash or a fail zone can listen. The window draws the surface
// translucent.

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/world/world_desc.h"

namespace br {

class Rigidbody;

class WaterVolume : public Component {
  public:
    WaterShape shape = WaterShape::Lake;
    /// Lake: centre and radius (metres, on the ground plane).
    glm::vec2 center{0.0f};
    float radius = 10.0f;
    /// River: the sampled centre line and half its width.
    std::vector<glm::vec2> line;
    float halfWidth = 5.0f;
    /// World height of the surface and depth of the bed below it, metres.
    float level = 0.0f;
    float depth = 2.0f;
    /// kg/m^3, and the drag per second on the water a body pushes aside (a body floating at rest with
    /// drag 3 loses most of a bob within a second).
    float density = 1000.0f;
    float drag = 3.0f;
    Color color{0.2f, 0.38f, 0.48f, 0.72f};

    Event<Rigidbody*> entered;
    Event<Rigidbody*> left;

    /// True when (x, z) lies over the water.
    bool covers(glm::vec2 xz) const;
    /// True when the body was in the water after the last step.
    bool holds(const Rigidbody* body) const;
    /// Volume of the body's colliders under the surface after the last look, m^3.
    float submergedVolume(const Rigidbody* body) const;

    /// World-space triangles of the surface (every three points one triangle), a little wider than the
    /// water so its edge hides under the banks.
    std::vector<glm::vec3> surfaceTriangles() const;

    void fixedUpdate() override;
    void onDisable() override;

  private:
    struct Inside {
        Handle<Rigidbody> body;
        float volume = 0.0f;
    };
    std::vector<Inside> inside_;
};

}  // namespace br
