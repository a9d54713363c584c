/*
 * Chooses what a world's tile displays and keeps finished pictures on disk. WorldPicture::show()
 * asks the runtime's WorldPictures on every update; a picture handed to set() wins over the
 * painted placeholder, so tiles change over by themselves. The picture_cache functions do not
 * touch that map: a caller computes key(), tries load(), can store() a new picture under the same
 * key after a miss, and passes the result to set() itself.
 */
#include "platform/render/world_pictures.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/store/data_dir.h"
#include "platform/ui/widgets.h"
#include "platform/world/environment.h"

namespace br {
namespace {

// Adding 0.5 rounds to the nearest step instead of cutting off: 0.5 becomes 128, not 127.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

// World names come from file names; anything but letters, digits, '-' and '_' becomes '_' in a path.
std::string safeName(std::string_view world) {
    std::string s(world.empty() ? "world" : world);
    for (char& c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        // Slashes and dots are replaced too, so a name cannot lead out of the pictures directory.
        if (!ok) c = '_';
    }
    return s;
}

// What most of a world of this kind is covered with.
SurfaceKind mainGround(EnvironmentKind kind) {
    switch (kind) {
        case EnvironmentKind::Desert:
            return SurfaceKind::Sand;
        case EnvironmentKind::Snow:
            return SurfaceKind::Snow;
        default:
            return SurfaceKind::Grass;
    }
}

}  // namespace

WorldPictures& WorldPictures::get() { return Runtime::current().local<WorldPictures>(); }

std::shared_ptr<const Texture> WorldPictures::rendered(std::string_view world) const {
    auto it = rendered_.find(world);
    return it == rendered_.end() ? nullptr : it->second;
}

std::shared_ptr<const Texture> WorldPictures::pictureOr(std::string_view world, EnvironmentKind environment) {
    if (auto picture = rendered(world)) return picture;
    // The lookup inserts a null entry for a new kind, which the next line fills through the
    // reference. Placeholders stay out of rendered_, so rendered() keeps telling whether a real
    // picture has arrived.
    auto& p = placeholders_[environment];
    if (!p) p = placeholder(environment, kWorldPictureSize);
    return p;
}

void WorldPictures::set(std::string world, std::shared_ptr<const Texture> picture) {
    if (picture) rendered_[std::move(world)] = std::move(picture);
}

std::shared_ptr<Texture> WorldPictures::placeholder(EnvironmentKind environment, glm::ivec2 size) {
    const Environment& env = environmentOf(environment);
    auto t = Texture::filled(size.x, size.y, 0);
    const Color ground = env.ground[static_cast<size_t>(mainGround(environment))];
    const Color soil = env.ground[static_cast<size_t>(env.steep)];
    // The horizon a little above the middle, as a camera looking slightly down sees it.
    const int horizon = t->height * 9 / 20;
    // Row 0 is the top. With 256 rows the horizon is row 115, so rows 0 to 114 are sky and 115 to
    // 255 ground. The loops use the texture's own size because filled() raises sizes below 1 to 1.
    for (int y = 0; y < t->height; ++y) {
        Color c;
        if (y < horizon) {
            c = mix(env.skyTop, env.skyHorizon,
                    static_cast<float>(y) / static_cast<float>(std::max(horizon, 1)));
        } else {
            const float t01 =
                static_cast<float>(y - horizon) / static_cast<float>(std::max(t->height - horizon, 1));
            // Fog gives way to the ground colour over the first quarter below the horizon, while
            // soil comes in slowly, up to nearly a fifth at the bottom. At t01 = 0.25 the fog is
            // gone and soil makes up 5%.
            c = mix(mix(env.fog, ground, std::min(t01 * 4.0f, 1.0f)), soil, t01 * 0.2f);
        }
        for (int x = 0; x < t->width; ++x) {
            std::uint8_t* px =
                &t->rgba[(static_cast<size_t>(y) * static_cast<size_t>(t->width) + static_cast<size_t>(x)) *
                         4];
            px[0] = channel(c.r);
            px[1] = channel(c.g);
            px[2] = channel(c.b);
            px[3] = 255;
        }
    }
    return t;
}

void WorldPicture::show() {
    auto* image = gameObject()->getComponent<RawImage>();
    if (!image) return;
    std::shared_ptr<const Texture> picture = WorldPictures::get().pictureOr(world, environment);
    // This runs on every update, so the texture is assigned only when the picture has really
    // changed.
    if (image->texture != picture) image->texture = std::move(picture);
}

namespace picture_cache {

std::uint64_t key(std::span<const std::uint8_t> worldFile, glm::ivec2 size, int rendererVersion) {
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&h](std::uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    for (std::uint8_t b : worldFile) add(b);
    // Integers go in byte by byte, lowest first, so the key is the same on machines of either byte
    // order.
    for (int v : {size.x, size.y, rendererVersion})
        for (int i = 0; i < 4; ++i) add(static_cast<std::uint8_t>(static_cast<unsigned>(v) >> (8 * i)));
    return h;
}

std::string path(const std::string& dataDir, std::string_view world, std::uint64_t key) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return dataDir + "/pictures/" + safeName(world) + "-" + hex + ".png";
}

std::shared_ptr<Texture> load(const std::string& dataDir, std::string_view world, std::uint64_t key,
                              glm::ivec2 size, std::string* why) {
    const std::string file = path(dataDir, world, key);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (why) *why = "no cached picture";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    // The decoder takes a single limit for both sides, so a 256 x 448 file still passes here when
    // 448 x 256 is wanted; the exact check follows.
    auto picture = decodePicture(bytes, std::max(size.x, size.y), &error);
    if (!picture) {
        if (why) *why = file + ": " + error;
        return nullptr;
    }
    if (picture->width != size.x || picture->height != size.y) {
        if (why)
            *why = file + ": " + std::to_string(picture->width) + " x " + std::to_string(picture->height) +
                   " pixels instead of " + std::to_string(size.x) + " x " + std::to_string(size.y);
        return nullptr;
    }
    return picture;
}

bool store(const std::string& dataDir, std::string_view world, std::uint64_t key, const Texture& picture,
           std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // Negative sides count as 0 so that the cast cannot wrap to a huge size.
    const size_t bytes = static_cast<size_t>(std::max(picture.width, 0)) *
                         static_cast<size_t>(std::max(picture.height, 0)) * 4;
    if (bytes == 0 || picture.rgba.size() != bytes) return fail("the picture has no pixels");
    if (!ensureDir(dataDir + "/pictures")) return fail("cannot create " + dataDir + "/pictures");
    const std::string file = path(dataDir, world, key);
    // The temporary file lies beside the final one, so the rename stays within one directory and
    // the final name only ever receives a fully written picture.
    const std::string temporary = file + ".tmp";
    if (!stbi_write_png(temporary.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                        picture.width * 4)) {
        std::remove(temporary.c_str());
        return fail("cannot write " + temporary);
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return fail("cannot write " + file + ": " + ec.message());
    }
    // Older pictures of the same world (another key) are stale.
    const std::string prefix = safeName(world) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(dataDir + "/pictures", ec)) {
        const std::string name = entry.path().filename().string();
        // The 20 characters are 16 hex digits and ".png". Checking the exact length keeps "snow"
        // from deleting the pictures of "snow-hills", whose names also start with "snow-".
        if (name.size() == prefix.size() + 20 && name.starts_with(prefix) && name.ends_with(".png") &&
            entry.path() != std::filesystem::path(file))
            std::filesystem::remove(entry.path(), ec);
    }
    return true;
}

}  // namespace picture_cache

}  // namespace br
