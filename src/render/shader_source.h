#pragma once
// Shaders are written once, in desktop GLSL 3.30 core. A WebGL 2 context speaks GLSL ES 3.00, which
// differs in its version line and in needing default precisions; the rest of what we write is common
// to both.

#include <string>
#include <string_view>

namespace br {

/// `source` (starting with "#version 330 core", or with no version line) rewritten for GLSL ES 3.00:
/// the version line becomes "#version 300 es" followed by default precisions for floats, ints and the
/// shadow sampler. Everything after the version line is kept as it is, line numbers included.
std::string toGlslEs300(std::string_view source);

/// `source` for the context this build draws with: unchanged on desktop OpenGL, `toGlslEs300` in a
/// browser.
std::string shaderForContext(std::string_view source);

}  // namespace br
