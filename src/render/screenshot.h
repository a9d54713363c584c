#pragma once
// Writes what the current OpenGL framebuffer shows to a PNG file.

#include <glm/glm.hpp>
#include <string>

namespace br {

/// Reads `size` pixels of the back buffer and writes them as an RGB PNG (top row first). Logs and
/// returns false when the size is empty or the file cannot be written.
bool writeScreenshot(const std::string& path, glm::ivec2 size);

}  // namespace br
