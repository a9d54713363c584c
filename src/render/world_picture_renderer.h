#pragma once
// Renders a world into a picture offscreen: the world is built in a runtime of its own (the game's
// objects are not touched), seen from its viewpoint, drawn at twice the size into a framebuffer of its
// own and read back averaged down. Needs a current OpenGL 3.3 (or WebGL 2) context.

#include <glm/glm.hpp>
#include <memory>

#include "platform/render/texture.h"
#include "platform/world/world.h"

namespace br {

/// Bumped whenever what a picture looks like changes, so cached pictures are made again.
inline constexpr int kWorldPictureRendererVersion = 1;

/// Where a world's picture is seen from: the world's "picture" marker (its position, and its heading
/// looking slightly down); else from above and behind the "spawn" marker along its heading; else from
/// high above the middle of the world. `eye` and `target` in world metres.
struct PictureView {
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f, 0.0f, 1.0f};
};
PictureView pictureViewOf(const World& world);

/// Builds `desc`, draws it from pictureViewOf() into `size` pixels (RGBA, top row first) and returns the
/// picture; null (with the reason in `why`) when the framebuffer or the shaders cannot be made or the
/// description is null.
std::shared_ptr<Texture> renderWorldPicture(std::shared_ptr<const WorldDesc> desc, glm::ivec2 size,
                                            std::string* why);

}  // namespace br
