#include "render/shader_source.h"

namespace br {

std::string toGlslEs300(std::string_view source) {
    std::string out =
        "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
    // A #line directive keeps the shader's own line numbers (as compile errors quote them) those of its
    // source.
    if (source.substr(0, 8) == "#version") {
        size_t end = source.find('\n');
        out += "#line 2";
        if (end != std::string_view::npos) out += source.substr(end);
    } else {
        out += "#line 1\n";
        out += source;
    }
    return out;
}

std::string shaderForContext(std::string_view source) {
#ifdef __EMSCRIPTEN__
    return toGlslEs300(source);
#else
    return std::string(source);
#endif
}

}  // namespace br
