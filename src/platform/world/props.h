#pragma once
// Props: trees, rocks, bushes, fences, poles, houses, barns, bridges, cacti and tyres, each built from a
// few primitive parts. Fields scatter them by density and seed, off roads, pads and water; the solid
// ones get static colliders, and the window draws every prop of a kind in one instanced call per part.

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/world/heightfield.h"
#include "platform/world/world_desc.h"

namespace br {

class GameObject;

/// One drawn part of a prop, placed in the prop's own space (metres; the prop's base at the origin).
struct PropPart {
    Primitive primitive = Primitive::Box;
    glm::vec3 offset{0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 euler{0.0f};
    Color color;
};

enum class PropBody { None, Box, Capsule, Sphere };

struct PropShape {
    std::vector<PropPart> parts;
    /// Radius of the ground the prop stands on, metres; it keeps this far (plus a margin) from roads,
    /// pads and water.
    float footprint = 1.0f;
    /// The collider of a solid prop: its kind, centre and size (box edges; capsule radius and height;
    /// sphere radius in x), in the prop's space.
    PropBody body = PropBody::None;
    glm::vec3 bodyCenter{0.0f};
    glm::vec3 bodySize{1.0f};
    /// Decorative props (no collider) are thinned by the quality level.
    bool decorative() const { return body == PropBody::None; }
};

/// The shape of a kind (a table in props.cpp), coloured for the environment.
const PropShape& propShape(PropKind kind, EnvironmentKind env);

struct PropInstance {
    PropKind kind = PropKind::Tree;
    glm::vec3 position{0.0f};
    /// Degrees about +Y.
    float yaw = 0.0f;
    float scale = 1.0f;
    /// A number in [0, 1) from the seed: decorative props with a rank below the quality's density show.
    float rank = 0.0f;
    /// The prop's space to the world (metres).
    glm::mat4 matrix() const;
};

/// True when a prop of `footprint` metres at (x, z) stands clear of roads, pads and water (with a 1 m
/// margin) and on the ground.
bool propFits(const Heightfield& field, glm::vec2 at, float footprint);

/// The props of a world: its hand-placed ones, then its fields scattered by seed, in file order. Props
/// that would stand on a road, a pad or water are left out (hand-placed bridges excepted), and so are
/// scattered ones that would stand inside a prop placed before them.
std::vector<PropInstance> placeProps(const WorldDesc& desc, const Heightfield& field);

/// Draws props instanced (the window does; headless nothing is drawn).
class PropRenderer : public Component {
  public:
    EnvironmentKind environment = EnvironmentKind::Countryside;
    std::shared_ptr<const std::vector<PropInstance>> props;
};

/// The solid props of a world as one static collider (a compound of a box, capsule or sphere per prop),
/// so thousands of trees cost the physics step about what one object does.
class PropColliders : public Collider {
  public:
    PropColliders() : Collider(ColliderShape::Compound) {}
    /// The props to collide with (decorative ones are left out); shared, not copied. Put the object at
    /// the origin without rotation or scale: the props are in world metres.
    void setProps(std::shared_ptr<const std::vector<PropInstance>> props, EnvironmentKind env);
    /// Solid props in the compound.
    size_t count() const { return solid_; }

  private:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    std::shared_ptr<const std::vector<PropInstance>> props_;
    EnvironmentKind env_ = EnvironmentKind::Countryside;
    size_t solid_ = 0;
};

/// An object "PropColliders" under `parent` holding the PropColliders of `props`.
void buildPropColliders(GameObject* parent, std::shared_ptr<const std::vector<PropInstance>> props,
                        EnvironmentKind env);

}  // namespace br
