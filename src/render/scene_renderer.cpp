/*
 * Draws one frame of the 3D scene with OpenGL from the active objects it finds. The frame's Pass
 * describes the camera; a depth-only copy of it is drawn from the sun into the shadow map first,
 * then the colour passes share the depth buffer, and a frame drawn small is stretched over the
 * window at the end. Primitive meshes are uploaded once at the start, while terrain buffers and
 * prop cells are cached when first needed and dropped after a drawn frame that did not use them.
 * The lit programs are linked on demand, so useShading has to come before any colour pass. A GL
 * context must be current for the renderer's whole life.
 */
#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sky.h"
#include "platform/services/application.h"
#include "platform/world/props.h"
#include "platform/world/terrain_mesh.h"
#include "platform/world/water.h"
#include "render/frustum.h"
#include "render/gl.h"
#include "render/gl_program.h"
#include "render/primitive_mesh.h"
#include "render/prop_cells.h"

namespace br {
namespace {

// Paired with kColorFragment for colour and with kDepthFragment for the shadow map, so both passes
// place a vertex by the same code. uNormal is the inverse transpose of the model's 3x3 part: sent
// through uModel itself, the normals of an unevenly stretched object would tilt.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vNormal = uNormal * aNormal;
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)";

// A prop part: the instance's matrix (one per prop) times the part's place in the prop.
const char* kPropVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aInstance;
uniform mat4 uViewProj;
uniform mat4 uPart;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    mat4 m = aInstance * uPart;
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vec4 world = m * vec4(aPos, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)";

// uSheen > 0: glass, which mirrors the sky at a glancing angle and glints where the sun is reflected.
const char* kColorFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform float uSheen;
out vec4 fragColor;
void main() {
    vec3 c = shade(uColor.rgb, vNormal, vWorld);
    float a = uColor.a;
    if (uSheen > 0.0) {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCameraPos - vWorld);
        float fresnel = pow(1.0 - abs(dot(n, v)), 3.0);
        float glint = pow(abs(dot(n, normalize(v - uLightDir))), 24.0);
        c += uSheen * ((0.1 + 0.6 * fresnel) * vec3(0.55, 0.62, 0.7) + 0.8 * glint * uLightColor);
        a = mix(a, 1.0, fresnel);
    }
    fragColor = vec4(c, a);
}
)";

// Particles come in one batch, every corner in world space. Each is lit once per corner rather than per
// pixel: puffs are soft, and a cloud of them covers much of the screen, where the shading of every pixel
// (sun, shadow taps, fog) is what costs.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aLocal;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vLocal;
void main() {
    vColor = vec4(shade(aColor.rgb, vec3(0.0, 1.0, 0.0), aPos), aColor.a);
    vLocal = aLocal;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A round puff that thins out towards its edge, rather than a square.
const char* kParticleFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vLocal;
out vec4 fragColor;
void main() {
    float a = vColor.a * (1.0 - smoothstep(0.25, 1.0, length(vLocal)));
    if (a < 0.004) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Normals go through the plain 3x3 part of uModel, which keeps their direction right for a terrain
// that is moved, turned or evenly scaled.
const char* kTerrainVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vColor;
void main() {
    vNormal = mat3(uModel) * aNormal;
    vColor = aColor;
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)";

// Lit per pixel, because the edge of a shadow can fall anywhere inside a triangle. The text has no
// #version line: lit() puts that, the tap count and the shared lighting code in front of it.
const char* kTerrainFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(shade(vColor, vNormal, vWorld), 1.0);
}
)";

// Without the sun's shadows nothing of the ground's light changes inside a triangle that its corners do
// not say, so each sample is lit and fogged once and the pixels only blend their colours: the dearest
// pass of a Low frame on a software renderer costs about half.
const char* kTerrainVertexLit = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec3 vColor;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vColor = shade(aColor, mat3(uModel) * aNormal, world.xyz);
    gl_Position = uViewProj * world;
}
)";

// All the lighting was done in kTerrainVertexLit, so this one carries its own #version line and is
// linked without going through lit().
const char* kTerrainFragmentLit = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// There is no model matrix, so positions must already be in world space. The line program uses
// this shader too, and its ribbons come under the same rule.
const char* kWaterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
out vec3 vWorld;
void main() {
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Translucent water: ripples from a few moving waves, more sky reflected at grazing angles, a glint
// of the sun.
const char* kWaterFragment = R"(
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uSkyColor;
uniform float uTime;
out vec4 fragColor;
void main() {
    vec2 p = vWorld.xz;
    vec2 slope = 0.035 * vec2(cos(p.x * 0.9 + uTime * 1.3) + 0.6 * cos(p.x * 0.37 - p.y * 0.52 + uTime * 0.8),
                              sin(p.y * 0.8 + uTime * 1.1) + 0.6 * sin(p.y * 0.41 + p.x * 0.33 - uTime * 0.9));
    vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 toEye = normalize(uCameraPos - vWorld);
    float facing = max(dot(n, toEye), 0.0);
    float fresnel = pow(1.0 - facing, 3.0);
    vec3 base = uColor.rgb * (uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0) * sunlight(vWorld, n));
    vec3 c = mix(base, uSkyColor, 0.55 * fresnel);
    vec3 h = normalize(toEye - uLightDir);
    c += uLightColor * pow(max(dot(n, h), 0.0), 120.0) * 0.8 * sunlight(vWorld, n);
    float a = mix(uColor.a, 0.95, fresnel);
    fragColor = vec4(fogged(c, vWorld), a);
}
)";

// A line's ribbon: its own colour, unlit, in the fog.
const char* kLineFragment = R"(
in vec3 vWorld;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(fogged(uColor.rgb, vWorld), uColor.a);
}
)";

// A full-screen triangle; each pixel's view ray picks its colour from the horizon up to the top. The
// far plane's point is linear across the screen, so the corners' are interpolated rather than each
// pixel multiplying by the inverse matrix.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec4 vFar;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The ray's height picks the colour: level gives uHorizon, straight up uTop, and below the horizon
// the fog takes over fully from dir.y = -1/6. The sun's terms are powers of the cosine to it:
// exp2(600 * log2(x)) is x to the 600th, a small disc, and the 12th power is the wide glow. The
// floor of 1e-6 keeps log2 away from zero.
const char* kSkyFragment = R"(#version 330 core
in vec4 vFar;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - uCameraPos);
    float up = dir.y;
    vec3 c = mix(uHorizon, uTop, pow(clamp(up, 0.0, 1.0), 0.6));
    // Below the horizon the haze of the fog.
    c = mix(c, uFogColor, clamp(-up * 6.0, 0.0, 1.0));
    // The sun's disc and glow from one logarithm.
    float sun = log2(max(dot(dir, -uSunDir), 1e-6));
    c += uSunColor * (exp2(600.0 * sun) * 1.2 + exp2(12.0 * sun) * 0.15);
    fragColor = vec4(c, 1.0);
}
)";

// An empty main is enough for the shadow map, since depth is written without the shader's help.
const char* kDepthFragment = "#version 330 core\nvoid main() {}\n";

// The scene drawn below full resolution, stretched over the screen (bilinear).
const char* kUpscaleVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Alpha is set to 1 because the target's own alpha holds whatever blending left there.
const char* kUpscaleFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uScene, vUv).rgb, 1.0);
}
)";

// The order is fixed: GLSL wants #version first, SHADOW_TAPS has to be defined before the shared
// code that reads it, and the body comes last because it calls shade and fogged and uses uniforms
// declared there.
std::string lit(const char* body, int shadowTaps) {
    return "#version 330 core\n#define SHADOW_TAPS " + std::to_string(shadowTaps) + "\n" + gl::kShadeGlsl +
           body;
}

// The shadow taps of each set of lit programs.
constexpr std::array<int, 4> kShadowTaps{0, 1, 4, 9};

// Gives -1 for a name the linked program does not have, or lost because nothing used it. The
// glUniform calls ignore -1, so the same code can set uniforms on programs that use only some of
// them.
int loc(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// The program must be the one in use: it serves here only to find the location, and the value goes
// to the current program. GL_FALSE, because GLM already stores matrices column by column.
void setMatrix(unsigned program, const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(loc(program, name), 1, GL_FALSE, glm::value_ptr(m));
}

// The defaults light a scene that has no active Light. dir points the way the light travels, which
// is why the shaders negate it to get the direction to the sun.
struct Lighting {
    glm::vec3 dir = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    glm::vec3 color{1.0f};
    glm::vec3 ambient{0.35f, 0.37f, 0.42f};
};

// The first active light wins and the others are left out. Intensity scales only the colour, so a
// light of intensity 0 still gives its ambient.
Lighting sceneLight() {
    Lighting light;
    for (Light* l : findObjectsOfType<Light>()) {
        if (!l->isActiveAndEnabled()) continue;
        light.dir = l->transform().forward();
        light.color = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        light.ambient = {l->ambient.r, l->ambient.g, l->ambient.b};
        break;
    }
    return light;
}

// Leaves the new vertex array and buffer bound. meshAttributes relies on that when it is called
// next.
void uploadMesh(unsigned& vao, unsigned& vbo, const std::vector<MeshVertex>& v) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(),
                 GL_STATIC_DRAW);
}

// Writes into the bound vertex array that attributes 0 and 1 read from the buffer bound at this
// moment. It therefore has to run while the vertices are bound, before any other array buffer
// takes their place.
void meshAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
}

}  // namespace

// Three presets: levels up to 1, levels 2 and 3, and 4 or more. Fields that a preset does not set
// keep the defaults of RenderQuality.
RenderQuality renderQualityFor(int level) {
    // Measured on a software renderer at 1280 x 720 (the countryside spawn): the sun's shadow map costs
    // about a quarter of a frame (its own pass and the taps of every lit pixel), so Low has none and
    // Medium a smaller, cheaper one; far props cost their triangles, not their pixels, so they thin out.
    RenderQuality q;
    if (level <= 1) {
        q.drawDistance = 260.0f;
        // 0 makes draw skip the sun's pass and choose the programs linked without shadow code.
        q.shadowResolution = 0;
        q.shadowReach = 60.0f;
        q.shadowTaps = 1;
        q.propDensity = 0.35f;
        // A share of each axis, so the pixels go with its square: 0.75 turns 1280 x 720 into 960 x
        // 540, about 56 % of the pixels.
        q.renderScale = 0.75f;
        q.propLevelFrom = {12.0f, 30.0f};
        // Small props go once they would be about six pixels across at 720 lines.
        q.propReachPerMetre = 100.0f;
        // The ground keeps every sample to 60, 80 and 100 m, each doubling of that a level coarser.
        q.terrainDetail = 60.0f;
    } else if (level <= 3) {
        q.drawDistance = 420.0f;
        q.shadowResolution = 1024;
        q.shadowReach = 85.0f;
        q.shadowTaps = 4;
        // The ground is two thirds of the shadow pass, and with the sun this high its hills seldom
        // shade each other: only what stands on it casts.
        q.groundCastsShadow = false;
        q.propDensity = 0.7f;
        q.renderScale = 0.9f;
        q.propLevelFrom = {15.0f, 40.0f};
        q.propReachPerMetre = 150.0f;
        q.terrainDetail = 80.0f;
    } else {
        q.drawDistance = 650.0f;
        q.shadowResolution = 2048;
        q.shadowReach = 110.0f;
        q.shadowTaps = 9;
        q.propDensity = 1.0f;
        q.renderScale = 1.0f;
        q.propLevelFrom = {20.0f, 50.0f};
        q.terrainDetail = 100.0f;
    }
    return q;
}

// Everything one pass (the camera's or the sun's) draws with.
struct SceneRenderer::Pass {
    // World to clip space for this pass. The frustum is cut from the same matrix, so whoever
    // changes one has to renew the other.
    glm::mat4 viewProj{1.0f};
    Frustum frustum{glm::mat4(1.0f)};
    // The camera's position in both passes. The sun's pass keeps it, so detail levels are chosen
    // by what the camera sees and not by the distance to the light.
    glm::vec3 eye{0.0f};
    // Besides limiting what is drawn, this is where the fog becomes complete.
    float drawDistance = 1000.0f;
    PropView props;
    float terrainDetail = 0.0f;
    // Set for the sun's pass: no lighting uniforms are sent, see-through meshes are left out, and
    // of the figures only drawCalls counts its work.
    bool depthOnly = false;
    Lighting light;
    // Null in a scene without a sky, which then has no fog, no sky pass and no shadows.
    const Sky* sky = nullptr;
    // This and the two fields after it keep their defaults until the sun's pass has been drawn in
    // this frame.
    glm::mat4 shadowMatrix{1.0f};
    bool shadows = false;
    float shadowTexel = 0.0f;

    // The lighting, fog and shadow uniforms of a lit program.
    void setShading(unsigned program) const {
        // The depth programs declare none of these uniforms.
        if (depthOnly) return;
        glUniform3f(loc(program, "uLightDir"), light.dir.x, light.dir.y, light.dir.z);
        glUniform3f(loc(program, "uLightColor"), light.color.x, light.color.y, light.color.z);
        glUniform3f(loc(program, "uAmbient"), light.ambient.x, light.ambient.y, light.ambient.z);
        glUniform3f(loc(program, "uCameraPos"), eye.x, eye.y, eye.z);
        if (sky) {
            glUniform3f(loc(program, "uFogColor"), sky->fog.r, sky->fog.g, sky->fog.b);
            // fogStart is a share of the draw distance: 0.6 of 260 m starts the fog at 156 m, and
            // it is full at 260 m, just where things stop being drawn.
            glUniform2f(loc(program, "uFogRange"), std::clamp(sky->fogStart, 0.0f, 1.0f) * drawDistance,
                        drawDistance);
        } else {
            // An end that is not past the start turns the fog off in the shared code, so the fog
            // colour need not be sent.
            glUniform2f(loc(program, "uFogRange"), 0.0f, 0.0f);
        }
        // The sampler takes the number of a texture unit, not a texture; draw binds the shadow map
        // to unit 1.
        glUniform1i(loc(program, "uShadowMap"), 1);
        glUniform1f(loc(program, "uShadowTexel"), shadowTexel);
        setMatrix(program, "uShadowMatrix", shadowMatrix);
    }
};

SceneRenderer::SceneRenderer() {
    // The lit programs are linked when a frame first asks for their number of shadow taps: a quality
    // with shadows never links those without (a software renderer keeps megabytes for each program).
    skyProgram_ = gl::linkProgram("sky", kSkyVertex, kSkyFragment);
    // The depth programs hold no lighting code, so one of each serves all qualities. When one of
    // them fails to link, draw goes without shadows.
    depthMesh_ = gl::linkProgram("mesh depth", kMeshVertex, kDepthFragment);
    depthTerrain_ = gl::linkProgram("terrain depth", kTerrainVertex, kDepthFragment);
    depthProp_ = gl::linkProgram("prop depth", kPropVertex, kDepthFragment);
    upscaleProgram_ = gl::linkProgram("upscale", kUpscaleVertex, kUpscaleFragment);
    // Only the sky's program counts here, as the lit ones are not linked yet; draw checks those
    // after useShading. With ok_ false no buffers are made and draw does no more than clear the
    // screen.
    ok_ = skyProgram_ != 0;
    if (!ok_) return;
    // Made before the loops, because the vertex array of each prop mesh records this buffer as the
    // source of its matrices.
    glGenBuffers(1, &instanceVbo_);
    for (int i = 0; i < kPrimitiveCount; ++i) {
        const std::vector<MeshVertex> v = buildPrimitive(static_cast<Primitive>(i));
        Mesh& m = meshes_[static_cast<size_t>(i)];
        uploadMesh(m.vao, m.vbo, v);
        meshAttributes();
        m.count = static_cast<int>(v.size());
    }
    // Each level of a prop's detail: its vertices with a matrix per instance (level 0 shares the
    // meshes' vertices).
    for (int level = 0; level < kPropLevels; ++level) {
        for (int i = 0; i < kPrimitiveCount; ++i) {
            const auto at = static_cast<size_t>(i);
            PropMesh& pm = propMeshes_[static_cast<size_t>(level)][at];
            // Level 0 borrows the vertices of meshes_ and does not store them in pm.vbo, so the
            // destructor deletes that buffer once, with its owner.
            unsigned vertices = meshes_[at].vbo;
            pm.count = meshes_[at].count;
            if (level > 0) {
                const PropLevelShape shape = kPropLevelShapes[static_cast<size_t>(level)];
                const std::vector<MeshVertex> v =
                    buildPrimitive(static_cast<Primitive>(i), shape.segments, shape.rings);
                glGenBuffers(1, &pm.vbo);
                glBindBuffer(GL_ARRAY_BUFFER, pm.vbo);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)),
                             v.data(), GL_STATIC_DRAW);
                vertices = pm.vbo;
                pm.count = static_cast<int>(v.size());
            }
            glGenVertexArrays(1, &pm.vao);
            glBindVertexArray(pm.vao);
            glBindBuffer(GL_ARRAY_BUFFER, vertices);
            meshAttributes();
            // An attribute keeps the buffer that was bound when its pointer was set. Only now,
            // with positions and normals recorded, may the instance buffer take the binding.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            // A mat4 attribute fills four locations of one vec4 each: columns 0 to 3 go to
            // locations 2 to 5, at byte offsets 0, 16, 32 and 48 of a 64-byte matrix.
            for (int c = 0; c < 4; ++c) {
                const auto attr = static_cast<GLuint>(2 + c);
                glEnableVertexAttribArray(attr);
                glVertexAttribPointer(attr, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                      reinterpret_cast<void*>(sizeof(glm::vec4) * static_cast<size_t>(c)));
                // Steps to the next matrix once per instance; without it each vertex would read a
                // different matrix.
                glVertexAttribDivisor(attr, 1);
            }
        }
    }
    // Stays empty. The sky and upscale shaders make their triangle from gl_VertexID, but a core
    // profile still wants a vertex array bound to draw.
    glGenVertexArrays(1, &skyVao_);
    glGenVertexArrays(1, &waterVao_);
    glGenBuffers(1, &waterVbo_);
    glBindVertexArray(waterVao_);
    glBindBuffer(GL_ARRAY_BUFFER, waterVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, local)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Index buffers are shared by all terrain chunks of one size. upload does not store them in a
// chunk's Mesh, so they are deleted once, from chunkIndices_.
SceneRenderer::~SceneRenderer() {
    auto drop = [](Mesh& m) {
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
    };
    for (Mesh& m : meshes_) drop(m);
    for (auto& [mesh, up] : terrain_)
        for (Mesh& m : up.chunks) drop(m);
    for (auto& level : propMeshes_)
        for (PropMesh& pm : level) {
            if (pm.vao) glDeleteVertexArrays(1, &pm.vao);
            if (pm.vbo) glDeleteBuffers(1, &pm.vbo);
        }
    for (auto& [size, set] : chunkIndices_)
        if (set.ebo) glDeleteBuffers(1, &set.ebo);
    for (unsigned vao : {skyVao_, waterVao_, lineVao_, particleVao_})
        if (vao) glDeleteVertexArrays(1, &vao);
    for (unsigned buffer : {instanceVbo_, waterVbo_, lineVbo_, particleVbo_})
        if (buffer) glDeleteBuffers(1, &buffer);
    for (const LitPrograms& l : lit_)
        for (unsigned p : {l.mesh, l.terrain, l.prop, l.water, l.line, l.particle})
            if (p) glDeleteProgram(p);
    for (unsigned p : {skyProgram_, depthMesh_, depthTerrain_, depthProp_, upscaleProgram_})
        if (p) glDeleteProgram(p);
    if (targetFbo_) glDeleteFramebuffers(1, &targetFbo_);
    if (targetColor_) glDeleteTextures(1, &targetColor_);
    if (targetDepth_) glDeleteRenderbuffers(1, &targetDepth_);
}

// Links set i on first use and remembers the attempt, so a set that failed is not compiled again
// in each frame. Only the mesh program decides the result; a pass whose own program is 0 returns
// without drawing.
bool SceneRenderer::linkLit(size_t i) {
    LitPrograms& l = lit_[i];
    if (!l.linked) {
        const int taps = kShadowTaps[i];
        l.mesh = gl::linkProgram("mesh", kMeshVertex, lit(kColorFragment, taps));
        // Without shadow taps the shared lighting code goes into the vertex shader, with them into
        // the fragment shader. The two pairs cannot be mixed, as they hand different values from
        // one stage to the next.
        l.terrain = taps == 0 ? gl::linkProgram("terrain", lit(kTerrainVertexLit, 0), kTerrainFragmentLit)
                              : gl::linkProgram("terrain", kTerrainVertex, lit(kTerrainFragment, taps));
        l.prop = gl::linkProgram("prop", kPropVertex, lit(kColorFragment, taps));
        l.water = gl::linkProgram("water", kWaterVertex, lit(kWaterFragment, taps));
        l.line = gl::linkProgram("line", kWaterVertex, lit(kLineFragment, taps));
        l.particle = gl::linkProgram("particle", lit(kParticleVertex, taps), kParticleFragment);
        l.linked = true;
    }
    return l.mesh != 0;
}

// Takes the first set with at least the taps asked for, or the last one when none has as many: 4
// gives the 4-tap set, while 5 and 16 both give the 9-tap set. It copies the set's programs into
// the members that the passes draw with.
void SceneRenderer::useShading(int shadowTaps) {
    size_t i = 0;
    while (i + 1 < kShadowTaps.size() && kShadowTaps[i] < shadowTaps) ++i;
    // A set that did not link falls back on the one without shadows.
    if (!linkLit(i) && i != 0) {
        i = 0;
        linkLit(0);
    }
    const LitPrograms& use = lit_[i];
    program_ = use.mesh;
    terrainProgram_ = use.terrain;
    propProgram_ = use.prop;
    waterProgram_ = use.water;
    lineProgram_ = use.line;
    particleProgram_ = use.particle;
}

// Buffers are kept by the mesh's address, made on first sight and found again afterwards, so a
// change made in place to a mesh already uploaded is not sent. The seen mark saves the entry from
// forgetUnseenTerrain at the end of the frame.
const SceneRenderer::Uploaded& SceneRenderer::upload(const TerrainMesh& mesh) {
    auto it = terrain_.find(&mesh);
    if (it != terrain_.end()) {
        it->second.seen = true;
        return it->second;
    }
    Uploaded up;
    up.seen = true;
    for (const TerrainChunk& c : mesh.chunks) {
        Mesh m;
        // Fetched before this chunk's vertex array is bound: chunkIndices may have to build the
        // buffer and unbinds the vertex array on its way.
        const unsigned ebo = chunkIndices(c.cellsX, c.cellsZ).ebo;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.vertices.size() * sizeof(TerrainVertex)),
                     c.vertices.data(), GL_STATIC_DRAW);
        // The vertex array remembers this binding, so drawing a chunk needs only its vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        const auto stride = static_cast<GLsizei>(sizeof(TerrainVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(TerrainVertex, position)));
        glEnableVertexAttribArray(1);
        // Normals are stored as signed bytes and colours as unsigned ones, both scaled by GL: 127
        // arrives as 1.0 here, and 255 as 1.0 for a colour.
        glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(TerrainVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(TerrainVertex, color)));
        up.chunks.push_back(m);
    }
    glBindVertexArray(0);
    return terrain_.emplace(&mesh, std::move(up)).first->second;
}

// One buffer for each chunk size holds the index lists of all levels and side combinations end to
// end, and each entry of lists says where its list starts and how long it is. Chunks of the same
// size can share it because the indices depend only on the grid, not on the heights.
const SceneRenderer::ChunkIndices& SceneRenderer::chunkIndices(int cellsX, int cellsZ) {
    // The loop below fills one row for each terrain level, so a new level needs a wider lists
    // array as well.
    static_assert(kTerrainLevels == std::tuple_size_v<decltype(ChunkIndices::lists)>);
    auto it = chunkIndices_.find({cellsX, cellsZ});
    if (it != chunkIndices_.end()) return it->second;
    ChunkIndices set;
    // Chunks of up to 65,536 samples index them in half the bytes.
    const bool small = static_cast<size_t>(cellsX + 1) * static_cast<size_t>(cellsZ + 1) <= 65536u;
    // A chunk of 255 x 255 cells has 256 x 256 = 65,536 samples, and its last index, 65,535, just
    // fits in 16 bits.
    set.type = small ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    std::vector<uint32_t> all;
    for (int level = 0; level < kTerrainLevels; ++level)
        for (unsigned sides = 0; sides < 16; ++sides) {
            // Level 0 has no finer neighbour, and a level the chunk is too small for is drawn coarsest.
            if ((level == 0 && sides != 0) || level > coarsestTerrainLevel(cellsX, cellsZ)) {
                // Refers to a list already made instead of adding one: level 0 to its first list,
                // a level that is too coarse to the one before it with the same sides. Levels are
                // filled in rising order, so that entry is ready, even across several levels that
                // are too coarse.
                set.lists[static_cast<size_t>(level)][sides] =
                    set.lists[static_cast<size_t>(level == 0 ? 0 : level - 1)][level == 0 ? 0 : sides];
                continue;
            }
            const std::vector<uint32_t> list = terrainIndices(cellsX, cellsZ, level, sides);
            // The offset is in bytes, as glDrawElements takes it: after 600 indices the next list
            // starts at 1200 with 16-bit indices and at 2400 with 32-bit ones. It has to be taken
            // before the list is appended.
            set.lists[static_cast<size_t>(level)][sides] = {all.size() * (small ? 2 : 4),
                                                            static_cast<int>(list.size())};
            all.insert(all.end(), list.begin(), list.end());
        }
    glGenBuffers(1, &set.ebo);
    // The element buffer binding is part of the vertex array. Without this the binds below would
    // replace the index buffer of whichever array was still bound.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, set.ebo);
    if (small) {
        const std::vector<uint16_t> shorts(all.begin(), all.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(uint16_t)),
                     shorts.data(), GL_STATIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(uint32_t)),
                     all.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return chunkIndices_.emplace(std::make_pair(cellsX, cellsZ), set).first->second;
}

// Has to run after both the sun's and the camera's pass, as either may have marked a mesh. The
// index buffers stay, ready for the next terrain with chunks of the same size.
void SceneRenderer::forgetUnseenTerrain() {
    // Meshes of worlds that are gone are let go (a new world's mesh may reuse the address, so only
    // what this frame did not draw is dropped).
    for (auto it = terrain_.begin(); it != terrain_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        for (Mesh& m : it->second.chunks) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteVertexArrays(1, &m.vao);
        }
        it = terrain_.erase(it);
    }
}

void SceneRenderer::drawSky(const Pass& pass) {
    if (!pass.sky || !skyProgram_) return;
    const Sky* sky = pass.sky;
    glUseProgram(skyProgram_);
    // Takes points of the far plane back into the world; the shader makes its view rays from them.
    setMatrix(skyProgram_, "uInvViewProj", glm::inverse(pass.viewProj));
    glUniform3f(loc(skyProgram_, "uCameraPos"), pass.eye.x, pass.eye.y, pass.eye.z);
    glUniform3f(loc(skyProgram_, "uTop"), sky->top.r, sky->top.g, sky->top.b);
    glUniform3f(loc(skyProgram_, "uHorizon"), sky->horizon.r, sky->horizon.g, sky->horizon.b);
    glUniform3f(loc(skyProgram_, "uFogColor"), sky->fog.r, sky->fog.g, sky->fog.b);
    glUniform3f(loc(skyProgram_, "uSunDir"), pass.light.dir.x, pass.light.dir.y, pass.light.dir.z);
    glUniform3f(loc(skyProgram_, "uSunColor"), pass.light.color.x, pass.light.color.y, pass.light.color.z);
    // Only where nothing was drawn yet: the far plane itself.
    glEnable(GL_DEPTH_TEST);
    // The triangle lies at depth 1, the value the buffer was cleared to. GL_LESS would reject it
    // everywhere, while GL_LEQUAL lets it through just where nothing nearer was written.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glBindVertexArray(0);
    // Later passes count on depth writes and GL_LESS, so both are put back here.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Used by both passes with different programs. The chunks in view are gathered and sorted first
// and then drawn, each with the index list that fits its level and its neighbours.
void SceneRenderer::drawTerrain(const Pass& pass, unsigned program) {
    if (!program) return;
    glUseProgram(program);
    setMatrix(program, "uViewProj", pass.viewProj);
    pass.setShading(program);
    std::vector<std::pair<float, size_t>> order;
    for (TerrainRenderer* t : findObjectsOfType<TerrainRenderer>()) {
        if (!t->isActiveAndEnabled() || !t->mesh) continue;
        const TerrainMesh& mesh = *t->mesh;
        const Uploaded& up = upload(mesh);
        const glm::mat4 model = t->transform().localToWorldMatrix();
        setMatrix(program, "uModel", model);
        // Both passes take the levels seen from the camera, so the ground shadows itself where it is.
        const glm::vec3 eye = glm::vec3(glm::inverse(model) * glm::vec4(pass.eye, 1.0f));
        // One level for each chunk, worked out before any is culled: the choice of an index list
        // also gets the levels of neighbours, which may lie outside the view.
        const std::vector<int> levels = terrainLevels(mesh, eye, pass.terrainDetail);
        order.clear();
        // The two limits keep the index inside both lists, should the cached upload and the mesh
        // differ in length.
        for (size_t i = 0; i < up.chunks.size() && i < mesh.chunks.size(); ++i) {
            const TerrainChunk& c = mesh.chunks[i];
            const glm::vec3 a = glm::vec3(model * glm::vec4(c.boundsMin, 1.0f));
            const glm::vec3 b = glm::vec3(model * glm::vec4(c.boundsMax, 1.0f));
            if (!pass.frustum.intersects(glm::min(a, b), glm::max(a, b))) {
                if (!pass.depthOnly) ++stats_.chunksCulled;
                continue;
            }
            // Measured to the nearest point of the chunk's box, and 0 when the eye is inside it,
            // so the ground underfoot is drawn first.
            order.emplace_back(glm::distance(eye, glm::clamp(eye, c.boundsMin, c.boundsMax)), i);
        }
        // Nearest first: the depth test then spares the shading of the ground hidden behind hills.
        std::sort(order.begin(), order.end());
        for (const auto& [distance, i] : order) {
            const TerrainChunk& c = mesh.chunks[i];
            const ChunkIndices& set = chunkIndices(c.cellsX, c.cellsZ);
            // A chunk beside a finer one needs other triangles along that side for the edges to
            // meet, so the list depends on the neighbours' levels as well as on its own.
            const auto [offset, count] =
                set.lists[static_cast<size_t>(levels[i])][finerTerrainSides(mesh, levels, i)];
            glBindVertexArray(up.chunks[i].vao);
            // With an index buffer bound, the pointer argument is read as a byte offset into it.
            glDrawElements(GL_TRIANGLES, count, set.type, reinterpret_cast<void*>(offset));
            if (!pass.depthOnly) {
                ++stats_.chunksDrawn;
                stats_.terrainTriangles += count / 3;
            }
            ++stats_.drawCalls;
        }
    }
}

// Draws each active MeshRenderer with a call of its own. The uniform locations are looked up once,
// ahead of the loop; the depth program gets -1 for colour and sheen, and setting those then does
// nothing.
void SceneRenderer::drawMeshes(const Pass& pass, unsigned program) {
    if (!program) return;
    glUseProgram(program);
    setMatrix(program, "uViewProj", pass.viewProj);
    pass.setShading(program);
    const int uModel = loc(program, "uModel"), uNormal = loc(program, "uNormal"),
              uColor = loc(program, "uColor"), uSheen = loc(program, "uSheen");
    // Remembers the value last sent, so the uniform changes only when the sheen does. It is sent
    // once before the loop because a program keeps its uniforms from frame to frame, and the last
    // object may have been glass.
    float sheen = 0.0f;
    if (uSheen >= 0) glUniform1f(uSheen, sheen);
    for (MeshRenderer* r : findObjectsOfType<MeshRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        const auto index = static_cast<size_t>(r->primitive);
        // A primitive value beyond the uploaded meshes is left out instead of reading past the
        // array.
        if (index >= meshes_.size()) continue;
        const Color c = r->drawColor();
        // Nothing see-through casts a shadow.
        if (pass.depthOnly && c.a < 0.5f) continue;
        const Mesh& m = meshes_[index];
        const glm::mat4 model = r->transform().localToWorldMatrix();
        // The length of a matrix column is the scale along that axis, whatever the rotation.
        const glm::vec3 extent{glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                               glm::length(glm::vec3(model[2]))};
        // A generous sphere: 1.73 for a unit box, whose corners are 0.87 from the centre, which
        // leaves room for a capsule reaching 1 up and down. A plane reaches 5 from its centre,
        // hence the larger factor.
        const float radius = glm::length(extent) * (r->primitive == Primitive::Plane ? 5.0f : 1.0f);
        if (!pass.frustum.intersects(glm::vec3(model[3]), radius)) continue;
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4f(uColor, c.r, c.g, c.b, c.a);
        // The sheen is read from the red channel of the material's kSheen colour. Without a
        // material or that property it is 0, and the shader skips its glass part.
        const float s = r->sharedMaterial && r->sharedMaterial->hasProperty(Material::kSheen)
                            ? r->sharedMaterial->getColor(Material::kSheen).r
                            : 0.0f;
        if (s != sheen && uSheen >= 0) {
            sheen = s;
            glUniform1f(uSheen, sheen);
        }
        glBindVertexArray(m.vao);
        glDrawArrays(GL_TRIANGLES, 0, m.count);
        if (!pass.depthOnly) ++stats_.meshes;
        ++stats_.drawCalls;
    }
}

// Sorting props into cells is done once for a list and its environment, then reused in both passes
// and in later frames. r.props must not be null, which drawProps checks before calling. The cache
// holds the list weakly and so does not keep the props of an old world alive.
const PropCells& SceneRenderer::propCellsOf(const PropRenderer& r) {
    PropCache& cache = propCells_[r.props.get()];
    // A new world's props may take the address of a list that is gone.
    if (!cache.cells || cache.props.expired() || cache.props.lock() != r.props ||
        cache.env != r.environment) {
        cache.cells = std::make_unique<PropCells>(*r.props, r.environment);
        cache.props = r.props;
        cache.env = r.environment;
    }
    cache.seen = true;
    return *cache.cells;
}

// Tests and resets the marks in one go, so it has to run once a frame, after the last pass. A
// second call in the same frame would find no marks and throw out all the cells.
void SceneRenderer::forgetUnseenProps() {
    for (auto it = propCells_.begin(); it != propCells_.end();) {
        if (it->second.seen) {
            it->second.seen = false;
            ++it;
        } else {
            it = propCells_.erase(it);
        }
    }
}

// The props in view come sorted by level and kind. Each list that is not empty is uploaded once,
// and each part of the kind is drawn for the whole list in one call: 40 props of three parts at
// one level cost 3 calls, not 120.
void SceneRenderer::drawProps(const Pass& pass, unsigned program) {
    if (!program || !instanceVbo_) return;
    glUseProgram(program);
    setMatrix(program, "uViewProj", pass.viewProj);
    pass.setShading(program);
    const int uPart = loc(program, "uPart"), uColor = loc(program, "uColor");
    for (PropRenderer* r : findObjectsOfType<PropRenderer>()) {
        if (!r->isActiveAndEnabled() || !r->props) continue;
        // select only appends, so without this the props of the renderer before would be drawn
        // again.
        selection_.clear();
        propCellsOf(*r).select(pass.props, pass.frustum, selection_);
        if (!pass.depthOnly) {
            stats_.props += selection_.count();
            stats_.propCellsCulled += selection_.cellsCulled;
        }
        for (int level = 0; level < kPropLevels; ++level) {
            for (int k = 0; k < kPropKindCount; ++k) {
                const auto& list = selection_.matrices[static_cast<size_t>(level)][static_cast<size_t>(k)];
                if (list.empty()) continue;
                glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
                // Gives the buffer new storage under the same name: draws already queued keep the
                // old matrices, and the vertex arrays that refer to it stay valid.
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(glm::mat4)),
                             list.data(), GL_STREAM_DRAW);
                for (const PropPart& part : propShape(static_cast<PropKind>(k), r->environment).parts) {
                    // Scale applies first, then the turn, then the move, the same order
                    // PropCells::bounds uses. If the two differed, props would be culled while
                    // still in view.
                    glm::mat4 m = glm::translate(glm::mat4(1.0f), part.offset);
                    m = m * glm::mat4_cast(glm::quat(glm::radians(part.euler)));
                    m = glm::scale(m, part.scale);
                    glUniformMatrix4fv(uPart, 1, GL_FALSE, glm::value_ptr(m));
                    glUniform4f(uColor, part.color.r, part.color.g, part.color.b, part.color.a);
                    const PropMesh& pm =
                        propMeshes_[static_cast<size_t>(level)][static_cast<size_t>(part.primitive)];
                    glBindVertexArray(pm.vao);
                    glDrawArraysInstanced(GL_TRIANGLES, 0, pm.count, static_cast<GLsizei>(list.size()));
                    ++stats_.drawCalls;
                }
                // Waits until GL has finished this list, so that work does not pile up behind the
                // program.
                if (finishBatches_) glFinish();
            }
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// All active water goes into one draw, so a single colour serves it all: that of the last active
// volume found. The surfaces must come in world space, as the shader has no model matrix.
void SceneRenderer::drawWater(const Pass& pass) {
    if (!waterProgram_) return;
    std::vector<glm::vec3> triangles;
    Color color{0.2f, 0.38f, 0.48f, 0.72f};
    for (WaterVolume* w : findObjectsOfType<WaterVolume>()) {
        if (!w->isActiveAndEnabled()) continue;
        std::vector<glm::vec3> t = w->surfaceTriangles();
        triangles.insert(triangles.end(), t.begin(), t.end());
        color = w->color;
    }
    if (triangles.empty()) return;
    glUseProgram(waterProgram_);
    setMatrix(waterProgram_, "uViewProj", pass.viewProj);
    pass.setShading(waterProgram_);
    glUniform4f(loc(waterProgram_, "uColor"), color.r, color.g, color.b, color.a);
    // The colour mirrored at grazing angles; a scene without a sky gets a fixed pale blue.
    const Color sky = pass.sky ? pass.sky->horizon : Color{0.7f, 0.8f, 0.9f, 1.0f};
    glUniform3f(loc(waterProgram_, "uSkyColor"), sky.r, sky.g, sky.b);
    glUniform1f(loc(waterProgram_, "uTime"), static_cast<float>(Time::time()));
    glBindVertexArray(waterVao_);
    glBindBuffer(GL_ARRAY_BUFFER, waterVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(glm::vec3)),
                 triangles.data(), GL_STREAM_DRAW);
    // Depth is written so overlapping pieces of a river blend once.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
    ++stats_.drawCalls;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneRenderer::drawParticles(const Pass& pass) {
    // Each particle is a small square turned to face the camera, drawn after everything solid so that it
    // blends over it, without writing depth (a puff must not hide the puff behind it). All of them in one
    // draw.
    Camera* cam = Camera::main();
    if (!particleProgram_ || !particleVao_ || !cam) return;
    const glm::vec3 right = cam->transform().right(), up = cam->transform().up();
    // A member rather than a local list, so its storage is reused from frame to frame.
    std::vector<ParticleVertex>& v = particleVertices_;
    v.clear();
    for (ParticleEmitter* e : findObjectsOfType<ParticleEmitter>()) {
        if (!e->isActiveAndEnabled()) continue;
        for (const ParticleEmitter::Particle& p : e->particles()) {
            // A round puff fades out before its edge, so it is drawn half as large again to cover what a
            // square of the particle's size would.
            const float half = 0.75f * e->sizeOf(p);
            // Written as a negated test so that a size that is not a number is dropped along with
            // zero and negative ones. A corner lies 1.41 times half from the centre, so a radius
            // of twice half covers the square.
            if (!(half > 0.0f) || !pass.frustum.intersects(p.position, 2.0f * half)) continue;
            const Color c = e->colorOf(p);
            const glm::vec4 color{c.r, c.g, c.b, c.a};
            const glm::vec3 r = right * half, u = up * half;
            // The last pair runs from -1 to 1 across the square. The fragment shader fades by its
            // length, from full at 0.25 to nothing at 1, which leaves the corners empty and the
            // puff round.
            const ParticleVertex corners[4] = {{p.position - r - u, color, {-1.0f, -1.0f}},
                                               {p.position + r - u, color, {1.0f, -1.0f}},
                                               {p.position + r + u, color, {1.0f, 1.0f}},
                                               {p.position - r + u, color, {-1.0f, 1.0f}}};
            for (int k : {0, 1, 2, 0, 2, 3}) v.push_back(corners[k]);
        }
    }
    if (v.empty()) return;
    glUseProgram(particleProgram_);
    setMatrix(particleProgram_, "uViewProj", pass.viewProj);
    pass.setShading(particleProgram_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(ParticleVertex)), v.data(),
                 GL_STREAM_DRAW);
    // Put back right after the draw: glClear obeys this mask too, so leaving it off would keep the
    // next frame's depth from being cleared.
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    glDepthMask(GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++stats_.drawCalls;
}

void SceneRenderer::drawLines(const Pass& pass) {
    if (!lineProgram_) return;
    bool first = true;
    for (LineRenderer* line : findObjectsOfType<LineRenderer>()) {
        if (!line->isActiveAndEnabled()) continue;
        // The ribbon is made anew for the eye's position in each frame, as world-space triangles.
        const std::vector<glm::vec3> tris = line->ribbon(pass.eye);
        if (tris.empty()) continue;
        // The program, uniforms and buffer are set up at the first ribbon that has triangles, so a
        // scene without lines spends nothing on them.
        if (first) {
            glUseProgram(lineProgram_);
            setMatrix(lineProgram_, "uViewProj", pass.viewProj);
            pass.setShading(lineProgram_);
            glBindVertexArray(lineVao_);
            glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
            first = false;
        }
        const Color c = line->color;
        glUniform4f(loc(lineProgram_, "uColor"), c.r, c.g, c.b, c.a);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(glm::vec3)), tris.data(),
                     GL_STREAM_DRAW);
        const auto count = static_cast<GLsizei>(tris.size());
        // Pulled towards the camera, so that a line lying on the ground wins over the ground.
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values bring the depth nearer: twice the triangle's depth slope and eight of
        // the smallest depth steps more. Only the depth test is affected, not the place on the
        // screen.
        glPolygonOffset(-2.0f, -8.0f);
        glDepthMask(GL_FALSE);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glDepthMask(GL_TRUE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        ++stats_.drawCalls;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The names stand in the order of the pass numbers, which also index passMs, so a new pass needs
// its name at the matching place. A number out of range gives a question mark.
const char* SceneRenderer::passName(int pass) {
    static constexpr std::array<const char*, kPassCount> names = {
        "shadow", "sky", "terrain", "meshes", "props", "water", "particles", "lines", "upscale"};
    return pass >= 0 && pass < kPassCount ? names[static_cast<size_t>(pass)] : "?";
}

// Closes the pass that was just drawn. GL works behind the CPU, so glFinish has to wait for it
// before the clock means anything; the time since the previous call is then added to this pass.
// passStart_ moves on to now, so whatever runs between two calls counts towards the later one.
void SceneRenderer::passDone(PassId pass) {
    if (finishBatches_ && !timePasses_) glFinish();
    if (!timePasses_) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    stats_.passMs[static_cast<size_t>(pass)] +=
        std::chrono::duration<double, std::milli>(now - passStart_).count();
    passStart_ = now;
}

// Keeps one colour texture and one depth buffer and makes them anew only when the size changes,
// since that is too dear for each frame. When it returns false, draw falls back to full size in
// the window.
bool SceneRenderer::bindTarget(glm::ivec2 size) {
    if (!upscaleProgram_) return false;
    if (size != targetSize_ || !targetFbo_) {
        if (targetFbo_) glDeleteFramebuffers(1, &targetFbo_);
        if (targetColor_) glDeleteTextures(1, &targetColor_);
        if (targetDepth_) glDeleteRenderbuffers(1, &targetDepth_);
        glGenTextures(1, &targetColor_);
        glBindTexture(GL_TEXTURE_2D, targetColor_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &targetDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, targetDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &targetFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetColor_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targetDepth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Back to the window's framebuffer, so that it is the one bound if the check failed and
        // draw goes on without the target.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        targetSize_ = size;
        if (!complete) {
            glDeleteFramebuffers(1, &targetFbo_);
            // The 0 makes the next call try again, even at the same size; the texture and depth
            // buffer left over are deleted then.
            targetFbo_ = 0;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    return true;
}

void SceneRenderer::upscale(glm::ivec2 to) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, to.x, to.y);
    // The triangle has to replace all that is on the screen, so neither depth nor blending may
    // have a say.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(upscaleProgram_);
    glUniform1i(loc(upscaleProgram_, "uScene"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targetColor_);
    // The empty vertex array of the sky serves here too, as this triangle also comes from
    // gl_VertexID.
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glBindTexture(GL_TEXTURE_2D, 0);
    // Blending is switched back on, but the depth test stays off, which is also how draw leaves
    // it.
    glEnable(GL_BLEND);
}

// The order of steps matters: the sun's pass decides whether there is a shadow map, that decides
// which programs are used, and the colour passes then build on each other's depth. Without a
// camera the screen is only cleared, to a dark default colour.
void SceneRenderer::draw(glm::ivec2 fullSize, float scale) {
    stats_ = {};
    if (timePasses_) {
        // Work queued before this frame would otherwise be counted in its first pass.
        glFinish();
        passStart_ = std::chrono::steady_clock::now();
    }
    Camera* cam = Camera::main();
    const Color bg = cam ? cam->backgroundColor : Color{0.08f, 0.08f, 0.1f, 1.0f};
    scale = std::clamp(std::isfinite(scale) ? scale : 1.0f, 0.5f, 1.0f);
    glm::ivec2 size = fullSize;
    bool offscreen = false;
    // A scale within a thousandth of 1 is drawn straight to the window, which saves the target and
    // the stretching pass.
    if (scale < 0.999f && cam && ok_ && fullSize.x > 1 && fullSize.y > 1) {
        const glm::ivec2 small = glm::max(glm::ivec2(glm::round(glm::vec2(fullSize) * scale)), glm::ivec2(1));
        if (bindTarget(small)) {
            size = small;
            offscreen = true;
        }
    }
    stats_.drawnSize = size;
    glViewport(0, 0, size.x, size.y);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Also keeps the aspect ratio below from dividing by zero. The offscreen target is never left
    // bound by this return, as it is used only with a camera, ok_ and a size of at least 1 x 1.
    if (!cam || !ok_ || size.x <= 0 || size.y <= 0) return;

    Pass pass;
    pass.light = sceneLight();
    pass.sky = findObjectOfType<Sky>();
    const RenderQuality quality = renderQualityFor(Application::qualityLevel());
    // Without a sky there is no fog to hide where the world is cut off, so only the camera's own
    // far plane counts and the quality's limit is left aside.
    pass.drawDistance = pass.sky ? std::min({cam->farClipPlane, pass.sky->drawDistance, quality.drawDistance})
                                 : cam->farClipPlane;
    pass.terrainDetail = quality.terrainDetail;
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    // The fog hides the far plane, so it comes in to the draw distance.
    const float nearP = cam->nearClipPlane > 0.0f ? cam->nearClipPlane : 0.01f;
    // An angle outside 1 to 179 degrees gives no usable projection and is replaced by 60.
    const float fov = cam->fieldOfView > 1.0f && cam->fieldOfView < 179.0f ? cam->fieldOfView : 60.0f;
    // The far plane is kept at least 1 m beyond the near one, so the depth range cannot shrink to
    // nothing.
    const glm::mat4 proj = pass.sky ? glm::perspective(glm::radians(fov), aspect, nearP,
                                                       std::max(pass.drawDistance, nearP + 1.0f))
                                    : cam->projectionMatrix(aspect);
    pass.viewProj = proj * cam->viewMatrix();
    pass.frustum = Frustum(pass.viewProj);
    pass.eye = cam->transform().position();
    pass.props.eye = pass.eye;
    pass.props.drawDistance = pass.drawDistance;
    pass.props.density = quality.propDensity;
    pass.props.levelFrom = quality.propLevelFrom;
    pass.props.reachPerMetre = quality.propReachPerMetre;
    // Cleared ahead of the sun's pass, since a mesh counts as used when either pass draws it.
    for (auto& [mesh, up] : terrain_) up.seen = false;

    // The sun's view of a box around what the camera looks at (only in a world with a sky).
    if (pass.sky && quality.shadowResolution > 0 && depthMesh_ && depthTerrain_ && depthProp_ &&
        shadow_.begin(quality.shadowResolution)) {
        // The shadowed area is centred ahead of the camera along the ground, by 0.6 of its reach:
        // 66 m for a reach of 110. Looking straight up or down leaves no direction on the ground,
        // so +z stands in for it.
        glm::vec3 ahead = cam->transform().forward();
        ahead.y = 0.0f;
        ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : glm::vec3(0.0f, 0.0f, 1.0f);
        shadow_.aim(pass.light.dir, pass.eye + ahead * (0.6f * quality.shadowReach), quality.shadowReach,
                    quality.shadowResolution);
        // A copy, so the eye, the terrain detail and the prop density stay those of the camera,
        // and a prop thinned out of the picture casts no shadow.
        Pass sun = pass;
        sun.depthOnly = true;
        sun.viewProj = shadow_.lightViewProj();
        sun.frustum = Frustum(sun.viewProj);
        // The camera's limit must not cut off casters; here the sun's own frustum decides what is
        // drawn.
        sun.drawDistance = 1e6f;
        // Shadows are soft and small on screen: the casters a level coarser than what is drawn.
        sun.props.drawDistance = 1e6f;
        // A first distance of 0 rules out level 0, and level 2 begins where the camera's pass goes
        // over to level 1: at 20 radii in the highest preset.
        sun.props.levelFrom = {0.0f, quality.propLevelFrom[0]};
        if (quality.groundCastsShadow) drawTerrain(sun, depthTerrain_);
        drawMeshes(sun, depthMesh_);
        drawProps(sun, depthProp_);
        shadow_.end(size);
        passDone(ShadowPass);
        pass.shadows = true;
        pass.shadowMatrix = shadow_.textureMatrix();
        // The size of one texel in texture coordinates, such as 1/1024, by which the lit shaders
        // can step from tap to tap.
        pass.shadowTexel = 1.0f / static_cast<float>(quality.shadowResolution);
        stats_.shadowResolution = quality.shadowResolution;
        // The map stays on unit 1 through all colour passes. Unit 0 is made active again for code
        // that binds a texture without choosing a unit.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadow_.texture());
        glActiveTexture(GL_TEXTURE0);
    }
    // Without a map this frame the lit programs leave its code out.
    useShading(pass.shadows ? quality.shadowTaps : 0);
    if (!program_) {
        // The lit programs did not link (logged): the cleared screen stays.
        if (offscreen) upscale(fullSize);
        return;
    }

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // the view mirrors Z, so winding is not to be trusted
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawTerrain(pass, terrainProgram_);
    passDone(TerrainPass);
    // The sky after the ground, where the ground left the far plane: the ground hides most of the
    // screen, and the sky's pixels are the dearest of a frame on a software renderer. Before anything
    // see-through, which blends over it.
    drawSky(pass);
    passDone(SkyPass);
    drawMeshes(pass, program_);
    passDone(MeshPass);
    drawProps(pass, propProgram_);
    passDone(PropPass);
    // Water writes depth, so it has to come after everything solid: a mesh or prop drawn later
    // under its surface would fail the depth test and be missing.
    drawWater(pass);
    passDone(WaterPass);
    drawParticles(pass);
    passDone(ParticlePass);
    drawLines(pass);
    passDone(LinePass);
    // Only now have both passes had their chance to mark what they use. Frames that returned early
    // never get here, so they drop nothing.
    forgetUnseenTerrain();
    forgetUnseenProps();

    // Lets go of the shadow map, so it is not still bound for reading when the next frame draws
    // into it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (offscreen) {
        upscale(fullSize);
        passDone(UpscalePass);
    }
    // Leaves no vertex array, program or depth test behind for the code that draws over the scene.
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace br
