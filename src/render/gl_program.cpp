#include "render/gl_program.h"

#include "platform/core/log.h"
#include "render/gl.h"

namespace br::gl {
namespace {

unsigned compile(const char* what, GLenum kind, const std::string& src) {
    GLuint s = glCreateShader(kind);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof info - 1, nullptr, info);
        Log::error(std::string("render: the ") + what + " shader does not compile: " + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned linkProgram(const char* what, const std::string& vertex, const std::string& fragment) {
    GLuint v = compile(what, GL_VERTEX_SHADER, vertex), f = compile(what, GL_FRAGMENT_SHADER, fragment);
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
            Log::error(std::string("render: the ") + what + " shader does not link: " + info);
            glDeleteProgram(p);
            p = 0;
        }
    }
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return p;
}

const char* const kShadeGlsl = R"(
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
vec3 shade(vec3 albedo, vec3 normal, vec3 worldPos) {
    vec3 n = normalize(normal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    // A little light from the sky above on top of the flat ambient, so slopes facing away still read.
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = albedo * (uAmbient * (0.75 + 0.35 * sky) + uLightColor * diffuse);
    if (uFogRange.y > uFogRange.x) {
        float d = distance(worldPos, uCameraPos);
        float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        lit = mix(lit, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    return lit;
}
)";

}  // namespace br::gl
