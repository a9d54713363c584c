#pragma once
// Draws the 3D scene with OpenGL 3.3: every enabled MeshRenderer on an active object, seen by the main
// camera and lit by the first active directional light. Needs a current GL context for its whole life.

#include <array>
#include <glm/glm.hpp>

#include "platform/render/mesh_renderer.h"

namespace br {

class SceneRenderer {
  public:
    /// Compiles the shader and uploads the primitives; `ok()` tells whether that worked.
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool ok() const { return program_ != 0; }
    /// Clears the framebuffer of `size` pixels to the main camera's background and draws the scene.
    /// Without a camera only the clear happens.
    void draw(glm::ivec2 size);
    /// Renderers drawn by the last draw().
    int drawnCount() const { return drawn_; }

  private:
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    static constexpr int kPrimitiveCount = 5;
    std::array<Mesh, kPrimitiveCount> meshes_{};
    unsigned program_ = 0;
    int uViewProj_ = -1, uModel_ = -1, uNormal_ = -1, uColor_ = -1, uLightDir_ = -1, uLightColor_ = -1,
        uAmbient_ = -1;
    int drawn_ = 0;
};

}  // namespace br
