#include "render/screenshot.h"

#include <stb/stb_image_write.h>

#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "render/gl.h"

namespace br {

bool writeScreenshot(const std::string& path, glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) {
        Log::error("screenshot: the window has no pixels to write");
        return false;
    }
    const size_t row = static_cast<size_t>(size.x) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(size.y));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows start at the bottom; PNG's at the top.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row],
                    &pixels[static_cast<size_t>(size.y - 1 - y) * row], row);
    if (!stbi_write_png(path.c_str(), size.x, size.y, 3, flipped.data(), static_cast<int>(row))) {
        Log::error("screenshot: cannot write " + path);
        return false;
    }
    Log::info("screenshot: wrote " + path);
    return true;
}

}  // namespace br
