#pragma once
// Draws a simple primitive at its object's transform with a shared material. The window draws every
// enabled renderer on an object active in the hierarchy; headless nothing is drawn.

#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace br {

/// Unit-sized shapes centred on the origin: a 1 x 1 x 1 box, a cylinder and a sphere of diameter 1 (the
/// cylinder 1 high along Y), a 10 x 10 plane facing +Y, a capsule of diameter 1 and height 2 along Y, a
/// cone with a base of diameter 1 at y = -0.5 and its tip at y = +0.5.
enum class Primitive { Box, Cylinder, Sphere, Plane, Capsule, Cone };
inline constexpr int kPrimitiveCount = 6;

class MeshRenderer : public Copyable<MeshRenderer> {
  public:
    Primitive primitive = Primitive::Box;
    /// Shared with other renderers; null draws in plain white.
    std::shared_ptr<Material> sharedMaterial;

    /// The colour this renderer draws with: the material's "_Color", or white without a material.
    Color drawColor() const { return sharedMaterial ? sharedMaterial->color() : Color::white(); }
};

}  // namespace br
