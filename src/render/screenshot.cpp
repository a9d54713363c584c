/*
 * Reads the picture in the OpenGL back buffer into memory, turns it top row first, optionally
 * averages it down and writes it as a PNG. The buffers are tightly packed RGB bytes, so a buffer's
 * length must match the size passed beside it. The reading needs a current GL context and a frame
 * drawn but not yet swapped, as a swap leaves the back buffer undefined.
 */
#include "render/screenshot.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "render/gl.h"

namespace br {

std::vector<unsigned char> shrinkRgb(const std::vector<unsigned char>& rgb, glm::ivec2 size, int factor) {
    // A factor of zero or less counts as 1, which also keeps the divisions below valid.
    factor = std::max(factor, 1);
    // Whole blocks only: 7 x 5 pixels at factor 2 give 3 x 2, and the last column and row are
    // never read.
    const int w = size.x / factor, h = size.y / factor;
    std::vector<unsigned char> out(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) *
                                   3);
    const unsigned n = static_cast<unsigned>(factor * factor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += rgb[(static_cast<size_t>(y * factor + dy) * static_cast<size_t>(size.x) +
                                    static_cast<size_t>(x * factor + dx)) *
                                       3 +
                                   static_cast<size_t>(c)];
                // Adding half of n rounds to nearest: at factor 2 a sum of 10 gives (10 + 2) / 4 =
                // 3, where plain division would give 2.
                out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3 +
                    static_cast<size_t>(c)] = static_cast<unsigned char>((sum + n / 2) / n);
            }
    return out;
}

std::vector<unsigned char> readBackBuffer(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) return {};
    const size_t row = static_cast<size_t>(size.x) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(size.y));
    // GL's default pack alignment of 4 would pad a 5 pixel row from 15 bytes to 16 and write past
    // the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows start at the bottom; PNG's at the top. Turned over in place: a second picture of
    // the window would be another 3 MB at the moment memory is highest.
    std::vector<unsigned char> spare(row);
    for (int y = 0, z = size.y - 1; y < z; ++y, --z) {
        unsigned char* a = &pixels[static_cast<size_t>(y) * row];
        unsigned char* b = &pixels[static_cast<size_t>(z) * row];
        std::memcpy(spare.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, spare.data(), row);
    }
    return pixels;
}

bool writePng(const std::string& path, std::vector<unsigned char> rgb, glm::ivec2 size, int shrink) {
    if (size.x <= 0 || size.y <= 0 ||
        rgb.size() != static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 3) {
        Log::error("screenshot: the window has no pixels to write");
        return false;
    }
    // An image smaller than one block on either axis is written at full size, since shrinking
    // would leave no pixels.
    if (shrink > 1 && size.x >= shrink && size.y >= shrink) {
        rgb = shrinkRgb(rgb, size, shrink);
        // Divided only after shrinkRgb, which needs the old size to find its rows.
        size /= shrink;
    }
    if (!stbi_write_png(path.c_str(), size.x, size.y, 3, rgb.data(), size.x * 3)) {
        Log::error("screenshot: cannot write " + path);
        return false;
    }
    Log::info("screenshot: wrote " + path);
    return true;
}

bool writeScreenshot(const std::string& path, glm::ivec2 size, int shrink) {
    // An empty size comes back as an empty buffer, which writePng logs and refuses.
    return writePng(path, readBackBuffer(size), size, shrink);
}

}  // namespace br
