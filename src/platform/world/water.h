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

/// On a body's object: how much of its colliders' volume pushes water aside. A vehicle's body box is
/// mostly cab and load space that flood, so the water sees only its sealed part; without this component
/// all of it counts.
class Buoyancy : public Component {
  public:
    /// Share of the colliders' volume that displaces water, 0..1 (clamped when read).
    float displacement = 1.0f;
    /// The share that gives a body of `mass` kg with colliders of `volume` m^3 an overall density of
    /// `density` kg/m^3 in water (at most 1).
    static float shareFor(float mass, float volume, float density);
};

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
    /// Volume of the body's colliders under the surface after the last look (times its Buoyancy's
    /// displacement), m^3.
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
