#pragma once
// Reading back what a draw left in the window, for the tests that look at drawn pixels.

#include <glm/glm.hpp>

#include "render/gl.h"

namespace br::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
};

/// The colour of the back buffer's pixel at `screen` (window pixels from the bottom left, as a camera's
/// worldToScreenPoint gives them); needs the window's GL context current.
inline Rgb backBufferPixel(glm::vec3 screen) {
    unsigned char p[3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(static_cast<int>(screen.x), static_cast<int>(screen.y), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

}  // namespace br::test
