#include "render/scene_renderer.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "render/gl.h"
#include "render/primitive_mesh.h"

namespace br {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
out vec3 vNormal;
void main() {
    vNormal = uNormal * aNormal;
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), -uLightDir), 0.0);
    fragColor = vec4(uColor.rgb * (uAmbient + uLightColor * diffuse), uColor.a);
}
)";

unsigned compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof info - 1, nullptr, info);
        Log::error(std::string("render: shader does not compile: ") + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned link(const char* vs, const char* fs) {
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    GLuint p = 0;
    if (v && f) {
        p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char info[1024] = {};
            glGetProgramInfoLog(p, sizeof info - 1, nullptr, info);
            Log::error(std::string("render: shader does not link: ") + info);
            glDeleteProgram(p);
            p = 0;
        }
    }
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return p;
}

}  // namespace

SceneRenderer::SceneRenderer() {
    program_ = link(kVertex, kFragment);
    if (!program_) return;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uModel_ = glGetUniformLocation(program_, "uModel");
    uNormal_ = glGetUniformLocation(program_, "uNormal");
    uColor_ = glGetUniformLocation(program_, "uColor");
    uLightDir_ = glGetUniformLocation(program_, "uLightDir");
    uLightColor_ = glGetUniformLocation(program_, "uLightColor");
    uAmbient_ = glGetUniformLocation(program_, "uAmbient");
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
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    for (Mesh& m : meshes_) {
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
    }
    if (program_) glDeleteProgram(program_);
}

void SceneRenderer::draw(glm::ivec2 size) {
    drawn_ = 0;
    Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : Color{0.08f, 0.08f, 0.1f, 1.0f};
    glViewport(0, 0, size.x, size.y);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam || !program_ || size.x <= 0 || size.y <= 0) return;

    glm::vec3 lightDir = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    Color lightColor = Color::white(), ambient{0.35f, 0.37f, 0.42f, 1.0f};
    float intensity = 1.0f;
    for (Light* l : findObjectsOfType<Light>()) {
        if (!l->isActiveAndEnabled()) continue;
        lightDir = l->transform().forward();
        lightColor = l->color;
        ambient = l->ambient;
        intensity = l->intensity;
        break;
    }

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // the view mirrors Z, so winding is not to be trusted
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glm::mat4 viewProj =
        cam->projectionMatrix(static_cast<float>(size.x) / static_cast<float>(size.y)) * cam->viewMatrix();
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(uLightDir_, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(uLightColor_, lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity);
    glUniform3f(uAmbient_, ambient.r, ambient.g, ambient.b);
    for (MeshRenderer* r : findObjectsOfType<MeshRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        auto index = static_cast<size_t>(r->primitive);
        if (index >= meshes_.size()) continue;
        const Mesh& m = meshes_[index];
        glm::mat4 model = r->transform().localToWorldMatrix();
        glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        Color c = r->drawColor();
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4f(uColor_, c.r, c.g, c.b, c.a);
        glBindVertexArray(m.vao);
        glDrawArrays(GL_TRIANGLES, 0, m.count);
        ++drawn_;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace br
