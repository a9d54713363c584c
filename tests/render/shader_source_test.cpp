/*
 * Checks how desktop GLSL sources are rewritten for OpenGL ES 3.0 and that a desktop context gets
 * them unchanged. The rewritten text is split into lines and read in order: the ES version line,
 * the default precisions, a #line directive, then the original body. The directive keeps compiler
 * messages pointing at the line numbers of the source as written.
 */
#include "render/shader_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace br {
namespace {

// Lines of `s`, so that tests can compare line by line.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes s.size(), so text ending in a newline yields a last empty line and an
    // empty string yields one empty line. "a\n" gives "a" and "".
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST(ShaderSource, DesktopVersionLineBecomesEsWithPrecisionsAndTheBodyKeepsItsLineNumbers) {
    const std::string desktop = "#version 330 core\nin vec3 vNormal;\nout vec4 fragColor;\nvoid main() {}\n";
    std::vector<std::string> es = lines(toGlslEs300(desktop));
    ASSERT_GE(es.size(), 6u);
    EXPECT_EQ(es[0], "#version 300 es");
    // Every default precision an ES fragment shader needs is declared before the body starts.
    std::string header;
    size_t i = 1;
    // rfind with position 0 matches only at the start of the line, so this gathers what stands
    // between the version line and the directive.
    for (; i < es.size() && es[i].rfind("#line", 0) != 0; ++i) header += es[i] + "\n";
    EXPECT_NE(header.find("precision highp float;"), std::string::npos);
    EXPECT_NE(header.find("precision highp int;"), std::string::npos);
    EXPECT_NE(header.find("precision highp sampler2DShadow;"), std::string::npos);
    // Guards the three body lines read below.
    ASSERT_LT(i + 3, es.size());
    // The directive numbers the next line 2, which is the source's second line.
    EXPECT_EQ(es[i], "#line 2");
    EXPECT_EQ(es[i + 1], "in vec3 vNormal;");
    EXPECT_EQ(es[i + 2], "out vec4 fragColor;");
    EXPECT_EQ(es[i + 3], "void main() {}");
    EXPECT_EQ(toGlslEs300(desktop).find("330"), std::string::npos);
}

TEST(ShaderSource, SourcesWithoutVersionLineOrBodyStillGetTheEsHeader) {
    struct Case {
        std::string source;
        std::string firstBodyLine;  // the line after the #line directive
        std::string directive;
    };
    const Case cases[] = {
        {"void main() {}", "void main() {}", "#line 1"},
        {"#version 330 core", "", "#line 2"},
        {"", "", "#line 1"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> es = lines(toGlslEs300(c.source));
        SCOPED_TRACE(c.source);
        EXPECT_EQ(es.front(), "#version 300 es");
        size_t i = 0;
        while (i < es.size() && es[i].rfind("#line", 0) != 0) ++i;
        ASSERT_LT(i, es.size());
        EXPECT_EQ(es[i], c.directive);
        // An empty firstBodyLine means that the source has no body to compare.
        if (!c.firstBodyLine.empty()) {
            ASSERT_LT(i + 1, es.size());
            EXPECT_EQ(es[i + 1], c.firstBodyLine);
        }
    }
}

TEST(ShaderSource, DesktopContextTakesTheSourceAsItIs) {
    const std::string desktop = "#version 330 core\nvoid main() {}\n";
    EXPECT_EQ(shaderForContext(desktop), desktop);
}

}  // namespace
}  // namespace br
