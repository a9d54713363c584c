#pragma once
// A picture in memory: 8-bit RGBA pixels, top row first. The window uploads it once (keyed by `id`)
// and draws it wherever a widget shows it; headless nothing is uploaded.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace br {

struct Texture {
    int width = 0;
    int height = 0;
    /// width x height x 4 bytes.
    std::vector<std::uint8_t> rgba;
    /// Unique per texture made in this process, so a drawer can cache its upload.
    std::uint64_t id = 0;
    /// Raised by whoever repaints the pixels in place (same size): a drawer then uploads them again.
    std::uint64_t revision = 0;

    /// A texture of the given size filled with one colour (generated pictures start from this).
    static std::shared_ptr<Texture> filled(int width, int height, std::uint32_t rgbaColor);
    /// A fresh id for a texture whose pixels were replaced.
    static std::uint64_t nextId();
};

/// Decodes a PNG, JPEG, GIF, BMP or TGA picture. Refuses (null, with the reason in `error`) anything
/// that is not a picture, and pictures wider or taller than `maxSide` pixels.
std::shared_ptr<Texture> decodePicture(std::span<const std::uint8_t> bytes, int maxSide, std::string* error);

}  // namespace br
