/*
 * Makes pixel buffers in one layout, four bytes per pixel, either filled with a colour or decoded
 * from an encoded picture in memory. Both ways finish by taking a fresh id, so a new picture is
 * not confused with an earlier one. decodePicture() reports a refused picture through a null
 * result and an optional reason.
 */
#include "platform/render/texture.h"

#include <atomic>
#include <cstring>

#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

namespace br {

std::uint64_t Texture::nextId() {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough because only uniqueness matters. Counting starts at 1, which leaves
    // 0 for a texture that was given no id.
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<Texture> Texture::filled(int width, int height, std::uint32_t rgbaColor) {
    auto t = std::make_shared<Texture>();
    t->width = width > 0 ? width : 1;
    t->height = height > 0 ? height : 1;
    t->rgba.resize(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4);
    // Red sits in the top byte: 0xFF000080 gives the bytes 255, 0, 0, 128, a half-transparent red.
    const std::uint8_t px[4] = {
        static_cast<std::uint8_t>(rgbaColor >> 24), static_cast<std::uint8_t>(rgbaColor >> 16),
        static_cast<std::uint8_t>(rgbaColor >> 8), static_cast<std::uint8_t>(rgbaColor)};
    for (size_t i = 0; i < t->rgba.size(); i += 4) std::memcpy(&t->rgba[i], px, 4);
    t->id = nextId();
    return t;
}

std::shared_ptr<Texture> decodePicture(std::span<const std::uint8_t> bytes, int maxSide, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::shared_ptr<Texture>();
    };
    if (bytes.empty()) return fail("empty picture");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("picture too large");
    const auto len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Read the header first so a small file claiming a huge picture is refused before any allocation.
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) return fail("not a picture");
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
        return fail("picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels exceeds " +
                    std::to_string(maxSide));
    // Asking for 4 channels makes the decoder return RGBA whatever the picture holds, so the size
    // copied below does not depend on `channels`.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
    if (!pixels) return fail(std::string("not a picture: ") + stbi_failure_reason());
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    t->id = Texture::nextId();
    return t;
}

}  // namespace br
