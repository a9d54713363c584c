/*
 * Builds GL programs from source text and holds a block of lighting GLSL. linkProgram compiles
 * both stages, links them and returns the program's id, or 0 once the failure is logged, so a
 * caller need only test for 0. A GL context must be current. kShadeGlsl has no main: it is text to
 * join into a shader that calls shade.
 */
#include "render/gl_program.h"

#include "platform/core/log.h"
#include "render/gl.h"
#include "render/shader_source.h"

namespace br::gl {
namespace {

// On failure the shader object is already deleted, so the caller frees only non-zero ids.
unsigned compile(const char* what, GLenum kind, const std::string& source) {
    GLuint s = glCreateShader(kind);
    // Held in a local because text points into it until glShaderSource has copied the characters.
    const std::string src = shaderForContext(source);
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
    // Both stages compile even if the first fails, so one run logs the errors of both.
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
    // Shaders attached to a linked program are only marked here; GL frees them with the program.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return p;
}

// uLightDir points away from the light, hence the minus in shade; surfaces turned from it skip the
// shadow taps. The 0.04 push along the normal and the 0.0008 depth bias keep a surface from
// shadowing itself. Shadows fade over the outer twelfth of the map, and points outside it count as
// lit. Fog eases in: with a range of 50 to 150, a distance of 75 gives f = 0.25 and a blend of
// about 0.16. A range whose end is not beyond its start turns fog off, which also avoids dividing
// by zero.
const char* const kShadeGlsl = R"(
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowTexel;
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 9
#endif
// How much of the sun reaches a point: 1 in light, 0 in full shadow, soft at the edges. SHADOW_TAPS
// filtered taps of the map: 9 soften the edge over three texels, 4 over two, 1 over one; 0 has no map.
float sunlight(vec3 worldPos, vec3 n) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    vec4 p = uShadowMatrix * vec4(worldPos + n * 0.04, 1.0);
    vec3 c = p.xyz / p.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float depth = c.z - 0.0008;
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, vec3(c.xy, depth));
#elif SHADOW_TAPS == 4
    float lit = 0.0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            lit += texture(uShadowMap, vec3(c.xy + (vec2(x, y) - 0.5) * uShadowTexel, depth));
    lit *= 0.25;
#else
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += texture(uShadowMap, vec3(c.xy + vec2(x, y) * uShadowTexel, depth));
    lit *= 1.0 / 9.0;
#endif
    // Fade out towards the edge of the map instead of ending in a line.
    vec2 edge = min(c.xy, 1.0 - c.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, lit, fade);
#endif
}
vec3 fogged(vec3 color, vec3 worldPos) {
    if (uFogRange.y <= uFogRange.x) return color;
    float d = distance(worldPos, uCameraPos);
    float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    return mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
}
vec3 shade(vec3 albedo, vec3 normal, vec3 worldPos) {
    vec3 n = normalize(normal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    if (diffuse > 0.0) diffuse *= sunlight(worldPos, n);
    // A little light from the sky above on top of the flat ambient, so slopes facing away still read.
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = albedo * (uAmbient * (0.75 + 0.35 * sky) + uLightColor * diffuse);
    return fogged(lit, worldPos);
}
)";

}  // namespace br::gl
