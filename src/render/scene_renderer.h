#pragma once
// Draws the 3D scene with OpenGL 3.3, seen by the main camera and lit by the first active directional
// light: the sky's gradient, the terrain chunks inside the view, then every enabled MeshRenderer on an
// active object, all faded into the sky's fog with distance. The quality level chooses how far the
// camera sees. Needs a current GL context for its whole life.

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace br {

struct TerrainMesh;

/// What the quality level of the settings asks of the drawing.
struct RenderQuality {
    /// Farthest drawn, metres (the camera's far plane may be nearer).
    float drawDistance = 600.0f;
    /// Edge of the sun's shadow map in texels; 0: no shadows.
    int shadowResolution = 2048;
    /// Share of the decorative props drawn (0..1).
    float propDensity = 1.0f;
};

/// Low for quality levels 0 and 1, Medium for 2 and 3, High from 4 (see Application::kQualityNames).
RenderQuality renderQualityFor(int qualityLevel);

class SceneRenderer {
  public:
    /// Compiles the shaders and uploads the primitives; `ok()` tells whether that worked.
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool ok() const { return program_ != 0; }
    /// Clears the framebuffer of `size` pixels to the sky (or the main camera's background) and draws
    /// the scene. Without a camera only the clear happens.
    void draw(glm::ivec2 size);
    /// Renderers drawn by the last draw().
    int drawnCount() const { return drawn_; }
    /// Terrain chunks drawn and left out by the last draw().
    int chunksDrawn() const { return chunksDrawn_; }
    int chunksCulled() const { return chunksCulled_; }
    /// OpenGL draw calls of the last draw().
    int drawCalls() const { return drawCalls_; }

  private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int count = 0;
    };
    struct Uploaded {
        std::vector<Mesh> chunks;
        bool seen = false;
    };
    void drawSky(const glm::mat4& viewProj, const glm::vec3& cameraPos);
    const Uploaded& upload(const TerrainMesh& mesh);

    static constexpr int kPrimitiveCount = 5;
    std::array<Mesh, kPrimitiveCount> meshes_{};
    unsigned program_ = 0, terrainProgram_ = 0, skyProgram_ = 0;
    unsigned skyVao_ = 0;
    std::map<const TerrainMesh*, Uploaded> terrain_;
    int drawn_ = 0, chunksDrawn_ = 0, chunksCulled_ = 0, drawCalls_ = 0;
};

}  // namespace br
