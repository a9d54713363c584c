#include "app/world_picture_setup.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/core/log.h"
#include "platform/render/world_pictures.h"
#include "render/world_picture_renderer.h"
#include "scenes/content.h"
#include "scenes/world_content.h"

namespace br {

PicturePreparation prepareWorldPictures(const std::string& dataDir) {
    PicturePreparation done;
    WorldPictures& pictures = WorldPictures::get();
    for (const std::string& name : worldNames()) {
        std::shared_ptr<const WorldDesc> desc = worldNamed(name);
        if (!desc) continue;
        // The key covers the world file as it stands, so an edited world is pictured again.
        std::ifstream in(contentDir() + "/worlds/" + name + ".json", std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        const std::uint64_t key = picture_cache::key(bytes, kWorldPictureSize, kWorldPictureRendererVersion);
        std::string why;
        if (!dataDir.empty()) {
            if (auto cached = picture_cache::load(dataDir, name, key, kWorldPictureSize, &why)) {
                pictures.set(name, std::move(cached));
                ++done.cached;
                continue;
            }
            // A corrupt or stale file is simply made again.
            if (why != "no cached picture") Log::info("pictures: " + why + "; rendering it again");
        }
        const auto start = std::chrono::steady_clock::now();
        std::shared_ptr<Texture> picture = renderWorldPicture(desc, kWorldPictureSize, &why);
        done.renderMilliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!picture) {
            Log::warning("pictures: no picture of the world \"" + name + "\": " + why);
            ++done.failed;
            continue;
        }
        ++done.rendered;
        if (!dataDir.empty() && !picture_cache::store(dataDir, name, key, *picture, &why))
            Log::warning("pictures: " + why);
        pictures.set(name, std::move(picture));
    }
#if defined(__GLIBC__)
    // Each picture's world and renderer came and went: their pages, free now among what stays, go back
    // to the system instead of being held for the rest of the run (some 10 MB of a first run at High).
    // Once, here, rather than the allocator giving big blocks pages of their own: the software
    // renderer's big per-draw blocks would then be mapped and unmapped every frame.
    if (done.rendered > 0) malloc_trim(0);
#endif
    char text[160];
    std::snprintf(text, sizeof text, "pictures: %d worlds from the cache, %d rendered in %.0f ms",
                  done.cached, done.rendered, done.renderMilliseconds);
    Log::info(text);
    return done;
}

}  // namespace br
