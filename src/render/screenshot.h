#pragma once
// Writes what the current OpenGL framebuffer shows to a PNG file.

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace br {

/// Reads `size` pixels of the back buffer and writes them as an RGB PNG (top row first), `shrink` times
/// smaller (each shrink x shrink block averaged; edge pixels that fill no whole block are left out).
/// Logs and returns false when the size is empty or the file cannot be written.
bool writeScreenshot(const std::string& path, glm::ivec2 size, int shrink = 1);

/// The back buffer's `size` pixels, RGB, top row first (empty for an empty size).
std::vector<unsigned char> readBackBuffer(glm::ivec2 size);
/// Writes an RGB image of `size` pixels (top row first) as a PNG, `shrink` times smaller; logs and returns
/// false when it is empty or the file cannot be written.
bool writePng(const std::string& path, std::vector<unsigned char> rgb, glm::ivec2 size, int shrink = 1);

/// Averages `factor` x `factor` blocks of an RGB image of `size` pixels (rows in either order, kept);
/// returns the smaller image, size / factor (rounded down) pixels.
std::vector<unsigned char> shrinkRgb(const std::vector<unsigned char>& rgb, glm::ivec2 size, int factor);

}  // namespace br
