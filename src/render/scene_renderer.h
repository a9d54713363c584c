#pragma once
// Draws the 3D scene with OpenGL 3.3, seen by the main camera and lit by the first active directional
// light: the sun's shadow map first, then the sky's gradient, the terrain chunks inside the view, every
// enabled MeshRenderer on an active object, the props instanced, and then the translucent water, particles
// and line renderers, all faded into the sky's fog with distance. The quality level chooses the shadow map's
// size, how far the camera sees and how many decorative props show. Needs a current GL context for its whole
// life.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "platform/render/mesh_renderer.h"
#include "render/shadow_map.h"

namespace br {

struct TerrainMesh;
class Frustum;

/// What the quality level of the settings asks of the drawing.
struct RenderQuality {
    /// Farthest drawn, metres (the camera's far plane may be nearer).
    float drawDistance = 600.0f;
    /// Edge of the sun's shadow map in texels, and half the edge of the ground it covers (metres).
    int shadowResolution = 2048;
    float shadowReach = 110.0f;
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

    /// Figures of the last draw().
    struct Stats {
        int meshes = 0;        // MeshRenderers drawn
        int chunksDrawn = 0;   // terrain chunks drawn in the camera's view
        int chunksCulled = 0;  // terrain chunks left out of it
        int props = 0;         // prop instances drawn in the camera's view
        int drawCalls = 0;     // OpenGL draw calls, the shadow pass included
        int shadowResolution = 0;
    };
    const Stats& stats() const { return stats_; }

  private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int count = 0;
    };
    struct Uploaded {
        std::vector<Mesh> chunks;
        bool seen = false;
    };
    struct Pass;
    void drawSky(const Pass& pass);
    void drawTerrain(const Pass& pass, unsigned program);
    void drawMeshes(const Pass& pass, unsigned program);
    void drawProps(const Pass& pass, unsigned program);
    void drawWater(const Pass& pass);
    void drawParticles(const Pass& pass);
    void drawLines(const Pass& pass);
    const Uploaded& upload(const TerrainMesh& mesh);
    void forgetUnseenTerrain();

    std::array<Mesh, kPrimitiveCount> meshes_{};
    std::array<unsigned, kPrimitiveCount> instancedVao_{};
    unsigned instanceVbo_ = 0;
    unsigned program_ = 0, terrainProgram_ = 0, propProgram_ = 0, waterProgram_ = 0, skyProgram_ = 0;
    unsigned depthMesh_ = 0, depthTerrain_ = 0, depthProp_ = 0;
    unsigned skyVao_ = 0, waterVao_ = 0, waterVbo_ = 0;
    unsigned lineProgram_ = 0, lineVao_ = 0, lineVbo_ = 0;
    unsigned particleProgram_ = 0;
    std::map<const TerrainMesh*, Uploaded> terrain_;
    ShadowMap shadow_;
    Stats stats_;
};

}  // namespace br
