#pragma once
// Small helpers for the window's shaders: compiling and linking with the error logged, and the lighting
// code every lit shader shares (sun, ambient, distance fog).

#include <string>

namespace br::gl {

/// A linked program from vertex and fragment sources, or 0 (with an error line naming `what`).
unsigned linkProgram(const char* what, const std::string& vertex, const std::string& fragment);

/// GLSL declarations and `vec3 shade(vec3 albedo, vec3 normal, vec3 worldPos)`: the sun's diffuse light
/// (dimmed where the shadow map says the sun is hidden) plus the ambient, faded to the fog colour with
/// distance from the camera; `fogged(color, worldPos)` alone. Uniforms: uLightDir, uLightColor,
/// uAmbient, uCameraPos, uFogColor, uFogRange (start, end metres; end <= start: no fog), uShadowMap
/// (texture unit 1), uShadowMatrix (world to shadow texture), uShadowTexel. `#define SHADOW_TAPS N` before
/// it chooses the taps of the map each lit pixel takes (9, 4, 1; 0 leaves the map out).
extern const char* const kShadeGlsl;

}  // namespace br::gl
