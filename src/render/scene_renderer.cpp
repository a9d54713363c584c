#include "render/scene_renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/sky.h"
#include "platform/services/application.h"
#include "platform/world/terrain_mesh.h"
#include "render/frustum.h"
#include "render/gl.h"
#include "render/gl_program.h"
#include "render/primitive_mesh.h"

namespace br {
namespace {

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

const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(shade(uColor.rgb, vNormal, vWorld), uColor.a);
}
)";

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

const char* kTerrainFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(shade(vColor, vNormal, vWorld), 1.0);
}
)";

// A full-screen triangle; each pixel's view ray picks its colour from the horizon up to the top.
const char* kSkyVertex = R"(#version 330 core
out vec2 vClip;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vClip = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vClip;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vClip, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float up = dir.y;
    vec3 c = mix(uHorizon, uTop, pow(clamp(up, 0.0, 1.0), 0.6));
    // Below the horizon the haze of the fog.
    c = mix(c, uFogColor, clamp(-up * 6.0, 0.0, 1.0));
    float sun = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(sun, 600.0) * 1.2 + pow(sun, 12.0) * 0.15);
    fragColor = vec4(c, 1.0);
}
)";

std::string lit(const char* body) { return std::string("#version 330 core\n") + gl::kShadeGlsl + body; }

struct Lighting {
    glm::vec3 dir = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    glm::vec3 color{1.0f};
    glm::vec3 ambient{0.35f, 0.37f, 0.42f};
};

void setShadeUniforms(unsigned program, const Lighting& l, const glm::vec3& cameraPos, const Sky* sky,
                      float drawDistance) {
    auto loc = [program](const char* n) { return glGetUniformLocation(program, n); };
    glUniform3f(loc("uLightDir"), l.dir.x, l.dir.y, l.dir.z);
    glUniform3f(loc("uLightColor"), l.color.x, l.color.y, l.color.z);
    glUniform3f(loc("uAmbient"), l.ambient.x, l.ambient.y, l.ambient.z);
    glUniform3f(loc("uCameraPos"), cameraPos.x, cameraPos.y, cameraPos.z);
    if (sky) {
        glUniform3f(loc("uFogColor"), sky->fog.r, sky->fog.g, sky->fog.b);
        glUniform2f(loc("uFogRange"), std::clamp(sky->fogStart, 0.0f, 1.0f) * drawDistance, drawDistance);
    } else {
        glUniform2f(loc("uFogRange"), 0.0f, 0.0f);
    }
}

}  // namespace

RenderQuality renderQualityFor(int level) {
    if (level <= 1) return {250.0f, 0, 0.35f};
    if (level <= 3) return {420.0f, 1024, 0.7f};
    return {650.0f, 2048, 1.0f};
}

SceneRenderer::SceneRenderer() {
    program_ = gl::linkProgram("mesh", kMeshVertex, lit(kMeshFragment));
    terrainProgram_ = gl::linkProgram("terrain", kTerrainVertex, lit(kTerrainFragment));
    skyProgram_ = gl::linkProgram("sky", kSkyVertex, kSkyFragment);
    if (!program_) return;
    for (int i = 0; i < kPrimitiveCount; ++i) {
        std::vector<MeshVertex> v = buildPrimitive(static_cast<Primitive>(i));
        Mesh& m = meshes_[static_cast<size_t>(i)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        m.count = static_cast<int>(v.size());
    }
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    auto drop = [](Mesh& m) {
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
    };
    for (Mesh& m : meshes_) drop(m);
    for (auto& [mesh, up] : terrain_)
        for (Mesh& m : up.chunks) drop(m);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    for (unsigned p : {program_, terrainProgram_, skyProgram_})
        if (p) glDeleteProgram(p);
}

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
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.vertices.size() * sizeof(TerrainVertex)),
                     c.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.indices.size() * sizeof(uint32_t)),
                     c.indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(TerrainVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(TerrainVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(TerrainVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(TerrainVertex, color)));
        m.count = static_cast<int>(c.indices.size());
        up.chunks.push_back(m);
    }
    glBindVertexArray(0);
    return terrain_.emplace(&mesh, std::move(up)).first->second;
}

void SceneRenderer::drawSky(const glm::mat4& viewProj, const glm::vec3& cameraPos) {
    const Sky* sky = findObjectOfType<Sky>();
    if (!sky || !skyProgram_) return;
    Lighting l;
    for (Light* light : findObjectsOfType<Light>())
        if (light->isActiveAndEnabled()) {
            l.dir = light->transform().forward();
            l.color = glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
            break;
        }
    glUseProgram(skyProgram_);
    auto loc = [this](const char* n) { return glGetUniformLocation(skyProgram_, n); };
    const glm::mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(loc("uCameraPos"), cameraPos.x, cameraPos.y, cameraPos.z);
    glUniform3f(loc("uTop"), sky->top.r, sky->top.g, sky->top.b);
    glUniform3f(loc("uHorizon"), sky->horizon.r, sky->horizon.g, sky->horizon.b);
    glUniform3f(loc("uFogColor"), sky->fog.r, sky->fog.g, sky->fog.b);
    glUniform3f(loc("uSunDir"), l.dir.x, l.dir.y, l.dir.z);
    glUniform3f(loc("uSunColor"), l.color.x, l.color.y, l.color.z);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glBindVertexArray(0);
}

void SceneRenderer::draw(glm::ivec2 size) {
    drawn_ = chunksDrawn_ = chunksCulled_ = drawCalls_ = 0;
    Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : Color{0.08f, 0.08f, 0.1f, 1.0f};
    glViewport(0, 0, size.x, size.y);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam || !program_ || size.x <= 0 || size.y <= 0) return;

    Lighting light;
    for (Light* l : findObjectsOfType<Light>()) {
        if (!l->isActiveAndEnabled()) continue;
        light.dir = l->transform().forward();
        light.color = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        light.ambient = {l->ambient.r, l->ambient.g, l->ambient.b};
        break;
    }
    const Sky* sky = findObjectOfType<Sky>();
    const RenderQuality quality = renderQualityFor(Application::qualityLevel());
    const float drawDistance = std::min(
        cam->farClipPlane, sky ? std::min(sky->drawDistance, quality.drawDistance) : cam->farClipPlane);

    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    // The fog hides the far plane, so it comes in to the draw distance.
    const float nearP = cam->nearClipPlane > 0.0f ? cam->nearClipPlane : 0.01f;
    const float fov = cam->fieldOfView > 1.0f && cam->fieldOfView < 179.0f ? cam->fieldOfView : 60.0f;
    const glm::mat4 proj =
        sky ? glm::perspective(glm::radians(fov), aspect, nearP, std::max(drawDistance, nearP + 1.0f))
            : cam->projectionMatrix(aspect);
    const glm::mat4 viewProj = proj * cam->viewMatrix();
    const glm::vec3 eye = cam->transform().position();
    drawSky(viewProj, eye);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // the view mirrors Z, so winding is not to be trusted
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const Frustum frustum(viewProj);
    if (terrainProgram_) {
        for (auto& [mesh, up] : terrain_) up.seen = false;
        glUseProgram(terrainProgram_);
        glUniformMatrix4fv(glGetUniformLocation(terrainProgram_, "uViewProj"), 1, GL_FALSE,
                           glm::value_ptr(viewProj));
        setShadeUniforms(terrainProgram_, light, eye, sky, drawDistance);
        for (TerrainRenderer* t : findObjectsOfType<TerrainRenderer>()) {
            if (!t->isActiveAndEnabled() || !t->mesh) continue;
            const Uploaded& up = upload(*t->mesh);
            const glm::mat4 model = t->transform().localToWorldMatrix();
            glUniformMatrix4fv(glGetUniformLocation(terrainProgram_, "uModel"), 1, GL_FALSE,
                               glm::value_ptr(model));
            for (size_t i = 0; i < up.chunks.size() && i < t->mesh->chunks.size(); ++i) {
                const TerrainChunk& c = t->mesh->chunks[i];
                const glm::vec3 lo = glm::vec3(model * glm::vec4(c.boundsMin, 1.0f));
                const glm::vec3 hi = glm::vec3(model * glm::vec4(c.boundsMax, 1.0f));
                if (!frustum.intersects(glm::min(lo, hi), glm::max(lo, hi))) {
                    ++chunksCulled_;
                    continue;
                }
                glBindVertexArray(up.chunks[i].vao);
                glDrawElements(GL_TRIANGLES, up.chunks[i].count, GL_UNSIGNED_INT, nullptr);
                ++chunksDrawn_;
                ++drawCalls_;
            }
        }
        // Meshes of worlds that are gone are let go.
        for (auto it = terrain_.begin(); it != terrain_.end();) {
            if (it->second.seen) {
                ++it;
                continue;
            }
            for (Mesh& m : it->second.chunks) {
                glDeleteBuffers(1, &m.ebo);
                glDeleteBuffers(1, &m.vbo);
                glDeleteVertexArrays(1, &m.vao);
            }
            it = terrain_.erase(it);
        }
    }

    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    setShadeUniforms(program_, light, eye, sky, drawDistance);
    const int uModel = glGetUniformLocation(program_, "uModel"),
              uNormal = glGetUniformLocation(program_, "uNormal"),
              uColor = glGetUniformLocation(program_, "uColor");
    for (MeshRenderer* r : findObjectsOfType<MeshRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        auto index = static_cast<size_t>(r->primitive);
        if (index >= meshes_.size()) continue;
        const Mesh& m = meshes_[index];
        glm::mat4 model = r->transform().localToWorldMatrix();
        const glm::vec3 centre = glm::vec3(model[3]);
        const float radius =
            glm::length(glm::vec3(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2])))) *
            (r->primitive == Primitive::Plane ? 5.0f : 1.0f);
        if (!frustum.intersects(centre, radius)) continue;
        glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        Color c = r->drawColor();
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4f(uColor, c.r, c.g, c.b, c.a);
        glBindVertexArray(m.vao);
        glDrawArrays(GL_TRIANGLES, 0, m.count);
        ++drawn_;
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace br
