#pragma once
// Draws the 3D scene with OpenGL 3.3, seen by the main camera and lit by the first active directional
// light: the sun's shadow map first, then the sky's gradient, the terrain chunks inside the view, every
// enabled MeshRenderer on an active object, the props instanced, and then the translucent water, particles
// and line renderers, all faded into the sky's fog with distance. The quality level chooses the shadow map's
// size, how far the camera sees and how many decorative props show. Needs a current GL context for its whole
// life.

#include <array>
#include <chrono>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "platform/render/mesh_renderer.h"
#include "render/prop_cells.h"
#include "render/shadow_map.h"

namespace br {

struct TerrainMesh;
class PropRenderer;
class Frustum;

/// What the quality level of the settings asks of the drawing.
struct RenderQuality {
    /// Farthest drawn, metres (the camera's far plane may be nearer).
    float drawDistance = 600.0f;
    /// Edge of the sun's shadow map in texels, and half the edge of the ground it covers (metres).
    int shadowResolution = 2048;
    float shadowReach = 110.0f;
    /// Filtered taps of the shadow map each lit pixel takes: 9 soften a shadow's edge over three texels,
    /// 4 over two, 1 over one.
    int shadowTaps = 9;
    /// The ground itself in the shadow map (its hills shading each other), not only what stands on it.
    bool groundCastsShadow = true;
    /// Share of the decorative props drawn (0..1).
    float propDensity = 1.0f;
    /// Share of the screen's resolution along each axis the 3D scene starts at and never goes above;
    /// the frame budget may bring it lower (render_scale.h).
    float renderScale = 1.0f;
    /// From these distances, in metres a metre of a prop's bounding radius, props are drawn with coarser
    /// primitives (prop_cells.h).
    std::array<float, kPropLevels - 1> propLevelFrom{20.0f, 50.0f};
    /// A prop of bounding radius r metres is left out past r times this (0: only the draw distance).
    float propReachPerMetre = 0.0f;
    /// Metres from the camera that the ground keeps every sample to; each doubling of the distance
    /// drops every second sample more (terrain_mesh.h). 0 draws every sample everywhere.
    float terrainDetail = 0.0f;
};

/// Low for quality levels 0 and 1, Medium for 2 and 3, High from 4 (see Application::kQualityNames).
RenderQuality renderQualityFor(int qualityLevel);

class SceneRenderer {
  public:
    /// Compiles the unlit shaders and uploads the primitives; `ok()` tells whether that worked. The lit
    /// shaders are compiled by the first frame that needs them.
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool ok() const { return ok_; }
    /// Clears the framebuffer of `size` pixels to the sky (or the main camera's background) and draws
    /// the scene, at `scale` of the size along each axis (0.5..1) in an offscreen target stretched over
    /// the framebuffer when below 1. Without a camera only the clear happens.
    void draw(glm::ivec2 size, float scale = 1.0f);

    /// The passes a frame is drawn in, in order, for timing them.
    enum PassId {
        ShadowPass,
        SkyPass,
        TerrainPass,
        MeshPass,
        PropPass,
        WaterPass,
        ParticlePass,
        LinePass,
        UpscalePass,
        kPassCount
    };
    static const char* passName(int pass);
    /// When on, every pass waits for the GPU to finish it and its wall time is kept in the stats
    /// (slows the frame a little; for measuring, not for play).
    void timePasses(bool on) { timePasses_ = on; }
    /// When on, each pass and each batch of props is finished before the next is drawn, so a software
    /// renderer holds one batch's triangles at a time instead of a whole frame's (tens of MB for a big
    /// view). Slower: for a picture drawn once, not for play.
    void finishBatches(bool on) { finishBatches_ = on; }

    /// Figures of the last draw().
    struct Stats {
        int meshes = 0;            // MeshRenderers drawn
        int chunksDrawn = 0;       // terrain chunks drawn in the camera's view
        int chunksCulled = 0;      // terrain chunks left out of it
        int terrainTriangles = 0;  // terrain triangles drawn in the camera's view
        int props = 0;             // prop instances drawn in the camera's view
        int propCellsCulled = 0;   // cells of props left out of it
        int drawCalls = 0;         // OpenGL draw calls, the shadow pass included
        int shadowResolution = 0;
        glm::ivec2 drawnSize{0};                  // the 3D scene's own resolution
        std::array<double, kPassCount> passMs{};  // with timePasses on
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
    // The triangles of every level and finer-side mask of chunks of one size, in one index buffer that
    // the chunks' vertex arrays share.
    struct ChunkIndices {
        unsigned ebo = 0;
        unsigned type = 0;  // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT
        std::array<std::array<std::pair<size_t, int>, 16>, 4> lists{};  // byte offset, index count
    };
    const ChunkIndices& chunkIndices(int cellsX, int cellsZ);
    struct Pass;
    void drawSky(const Pass& pass);
    void drawTerrain(const Pass& pass, unsigned program);
    void drawMeshes(const Pass& pass, unsigned program);
    void drawProps(const Pass& pass, unsigned program);
    const PropCells& propCellsOf(const PropRenderer& r);
    void forgetUnseenProps();
    void drawWater(const Pass& pass);
    void drawParticles(const Pass& pass);
    void drawLines(const Pass& pass);
    const Uploaded& upload(const TerrainMesh& mesh);
    void forgetUnseenTerrain();
    bool bindTarget(glm::ivec2 size);
    void upscale(glm::ivec2 to);
    void passDone(PassId pass);

    std::array<Mesh, kPrimitiveCount> meshes_{};
    // The primitives of props at each level of detail, drawn instanced.
    struct PropMesh {
        unsigned vao = 0, vbo = 0;  // vbo owned from level 1 on
        int count = 0;
    };
    std::array<std::array<PropMesh, kPrimitiveCount>, kPropLevels> propMeshes_{};
    // The cells of each world's props, made when first drawn and let go once a frame does not draw them.
    struct PropCache {
        std::weak_ptr<const std::vector<PropInstance>> props;
        EnvironmentKind env = EnvironmentKind::Countryside;
        std::unique_ptr<PropCells> cells;
        bool seen = false;
    };
    std::map<const void*, PropCache> propCells_;
    PropSelection selection_;
    unsigned instanceVbo_ = 0;
    // The lit programs of each number of shadow taps (0, 1, 4, 9), and those of this frame's shading.
    struct LitPrograms {
        unsigned mesh = 0, terrain = 0, prop = 0, water = 0, line = 0, particle = 0;
        bool linked = false;
    };
    std::array<LitPrograms, 4> lit_{};
    bool linkLit(size_t set);
    void useShading(int shadowTaps);
    bool ok_ = false;
    unsigned program_ = 0, terrainProgram_ = 0, propProgram_ = 0, waterProgram_ = 0, skyProgram_ = 0;
    unsigned depthMesh_ = 0, depthTerrain_ = 0, depthProp_ = 0;
    unsigned skyVao_ = 0, waterVao_ = 0, waterVbo_ = 0;
    unsigned lineProgram_ = 0, lineVao_ = 0, lineVbo_ = 0;
    unsigned particleProgram_ = 0, particleVao_ = 0, particleVbo_ = 0;
    struct ParticleVertex {
        glm::vec3 position;
        glm::vec4 color;
        glm::vec2 local;  // -1..1 across the square, for the round fade
    };
    std::vector<ParticleVertex> particleVertices_;  // kept, so a frame does not allocate
    std::map<const TerrainMesh*, Uploaded> terrain_;
    std::map<std::pair<int, int>, ChunkIndices> chunkIndices_;
    ShadowMap shadow_;
    Stats stats_;
    // The offscreen target of a scene drawn below full resolution, and what stretches it.
    unsigned targetFbo_ = 0, targetColor_ = 0, targetDepth_ = 0, upscaleProgram_ = 0;
    glm::ivec2 targetSize_{0};
    bool timePasses_ = false;
    bool finishBatches_ = false;
    std::chrono::steady_clock::time_point passStart_;
};

}  // namespace br
