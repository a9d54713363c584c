#pragma once
// Draws a simple primitive at its object's transform with a shared material. The window draws every
// enabled renderer on an object active in the hierarchy; headless nothing is drawn.

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"

namespace br {

/// Unit-sized shapes centred on the origin: a 1 x 1 x 1 box, a cylinder and a sphere of diameter 1 (the
/// cylinder 1 high along Y), a 10 x 10 plane facing +Y, a capsule of diameter 1 and height 2 along Y, a
/// cone with a base of diameter 1 at y = -0.5 and its tip at y = +0.5. Within the same unit box: a box with
/// its edges and corners bevelled (a tenth of each side cut off), a wedge (full at the back, z = -0.5,
/// its top sloping down to the bottom's front edge) and an arch (the upper half of a tube along X, outer
/// radius 0.5, inner 0.38, its ends at y = 0: a wheel arch).
enum class Primitive { Box, Cylinder, Sphere, Plane, Capsule, Cone, Bevel, Wedge, Arch };
inline constexpr int kPrimitiveCount = 9;

class MeshRenderer : public Copyable<MeshRenderer> {
  public:
    Primitive primitive = Primitive::Box;
    /// Shared with other renderers; null draws in plain white.
    std::shared_ptr<Material> sharedMaterial;

    /// The colour this renderer draws with: the material's "_Color", or white without a material.
    Color drawColor() const { return sharedMaterial ? sharedMaterial->color() : Color::white(); }
};

/// A child of `parent` that only draws: `primitive` at `local` (parent space), scaled to `size`, turned by
/// `euler` (degrees), in `material`. No collider. Owned by the scene, like any object.
inline GameObject* addDrawnPart(const std::string& name, GameObject* parent, Primitive primitive,
                                glm::vec3 local, glm::vec3 size, const std::shared_ptr<Material>& material,
                                glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = GameObject::create(name, parent);
    g->transform().setLocalPosition(local);
    g->transform().setLocalEulerAngles(euler);
    g->transform().setLocalScale(size);
    auto* r = g->addComponent<MeshRenderer>();
    r->primitive = primitive;
    r->sharedMaterial = material;
    return g;
}

}  // namespace br
