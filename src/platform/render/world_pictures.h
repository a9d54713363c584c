#pragma once
// Pictures of the worlds for the mode tiles and the level panels. The window renders each world once
// from a camera standing in it (or reads the picture from the cache under the data directory) and hands
// it here; until then, and always when headless, a placeholder painted from the world's sky and ground
// colours stands in. A WorldPicture component shows a world's picture on its object's RawImage.
//
//   auto* pic = tile->addComponent<WorldPicture>();   // beside a RawImage
//   pic->world = "snow";                             // a world file's name (content/worlds/snow.json)
//   pic->environment = EnvironmentKind::Snow;        // the placeholder's colours

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/render/texture.h"
#include "platform/world/world_desc.h"

namespace br {

/// Width and height of a world picture in pixels (the mode tiles' shape).
inline constexpr glm::ivec2 kWorldPictureSize{448, 256};

/// The pictures of this runtime, by world name.
class WorldPictures {
  public:
    /// This runtime's pictures (Runtime::local).
    static WorldPictures& get();

    /// The rendered picture of `world`, or null when none was handed in.
    std::shared_ptr<const Texture> rendered(std::string_view world) const;
    /// The rendered picture, else the placeholder of `environment` (made once per kind).
    std::shared_ptr<const Texture> pictureOr(std::string_view world, EnvironmentKind environment);
    /// Hands in the rendered picture of a world (replacing an earlier one); null is ignored.
    void set(std::string world, std::shared_ptr<const Texture> picture);

    /// Sky over ground in the environment's colours, `size` pixels: what a tile shows without a picture.
    static std::shared_ptr<Texture> placeholder(EnvironmentKind environment, glm::ivec2 size);

  private:
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> rendered_;
    std::map<EnvironmentKind, std::shared_ptr<const Texture>> placeholders_;
};

/// Shows the picture of `world` on the RawImage of its object: the placeholder at first, the rendered
/// picture as soon as there is one.
class WorldPicture : public Component {
  public:
    std::string world;
    EnvironmentKind environment = EnvironmentKind::Countryside;

    void start() override { show(); }
    void update() override { show(); }

  private:
    void show();
};

/// The picture cache under the data directory: one PNG per world in `dataDir`/pictures, named after the
/// world and a key of everything the picture is made from. A picture whose key differs (the world file
/// or the renderer changed) or that does not decode to the expected size is not used.
namespace picture_cache {

/// FNV-1a over the world file's bytes, the picture size and `rendererVersion`.
std::uint64_t key(std::span<const std::uint8_t> worldFile, glm::ivec2 size, int rendererVersion);
/// `dataDir`/pictures/NAME-KEY.png (KEY in 16 hex digits).
std::string path(const std::string& dataDir, std::string_view world, std::uint64_t key);
/// The cached picture, or null (with the reason in `why`: missing, not a picture, wrong size).
std::shared_ptr<Texture> load(const std::string& dataDir, std::string_view world, std::uint64_t key,
                              glm::ivec2 size, std::string* why);
/// Writes the picture (through a temporary file, so a killed process leaves no half picture) and removes
/// the world's pictures of other keys. False (with the reason in `why`) when it cannot be written.
bool store(const std::string& dataDir, std::string_view world, std::uint64_t key, const Texture& picture,
           std::string* why);

}  // namespace picture_cache

}  // namespace br
