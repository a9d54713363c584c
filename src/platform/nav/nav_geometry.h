#pragma once
// The ground a navigation mesh is built from: triangles in world metres (Y up), each either ground an
// agent may stand on (when not too steep) or ground it must keep off (water). Solids are added as their
// closed surfaces, so their tops are ground (when low enough to climb onto) and their sides walls.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace br {

class Heightfield;

struct NavGeometry {
    std::vector<glm::vec3> vertices;
    /// Three vertex indices per triangle.
    std::vector<int> indices;
    /// Per triangle: false for ground that is never walkable (it still blocks what lies under it).
    std::vector<bool> walkable;

    size_t triangleCount() const { return walkable.size(); }
    bool empty() const { return walkable.empty(); }

    void addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, bool canWalk = true);
    /// A box of full edge lengths `size` centred on the origin of `boxToWorld` (which may rotate and scale).
    void addBox(const glm::mat4& boxToWorld, const glm::vec3& size);
    /// An upright prism of `sides` sides round `center` (x, z) from height `bottom` to `top`, metres.
    void addPrism(const glm::vec3& center, float radius, float bottom, float top, int sides = 8);
    /// The heightfield's ground, one sample in `step` along each edge (at least 1); cells touching water
    /// are not walkable, nor are cells of free ground (no road, pad or water on any corner) steeper than
    /// `freeMaxSlope` degrees.
    void addHeightfield(const Heightfield& field, int step = 1, float freeMaxSlope = 90.0f);

    /// Smallest and largest corner of every vertex; both zero when empty.
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;
    /// False when a vertex is not finite or an index points outside the vertices.
    bool valid() const;
};

}  // namespace br
