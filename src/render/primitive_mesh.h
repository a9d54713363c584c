#pragma once
// Triangle lists for the primitives a MeshRenderer can draw, built once and uploaded by the scene
// renderer. Kept free of OpenGL so the shapes can be checked without a window.

#include <glm/glm.hpp>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace br {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

/// Every three vertices make a triangle. Sizes follow the Primitive documentation.
std::vector<MeshVertex> buildPrimitive(Primitive p);
/// The same shape with `segments` around and `rings` from pole to pole where it is round (fewer for a
/// far prop); shapes with no round side as buildPrimitive(p).
std::vector<MeshVertex> buildPrimitive(Primitive p, int segments, int rings);

}  // namespace br
