#pragma once
// The sun's shadow map: a square depth texture rendered from the sun over a box around what the camera
// looks at, then sampled by the lit shaders. Needs a current GL context for its whole life.

#include <glm/glm.hpp>

namespace br {

class ShadowMap {
  public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    /// Aims the map: `sunDir` is the direction the light travels, `focus` the middle of the box and
    /// `halfSize` half its edge (metres). Snapped to whole texels so shadows do not crawl as the camera
    /// moves.
    void aim(const glm::vec3& sunDir, const glm::vec3& focus, float halfSize, int resolution);
    /// Binds the map as the render target (and makes it, or remakes it at a new size). False when the
    /// framebuffer cannot be made; nothing is then bound.
    bool begin(int resolution);
    /// Back to the framebuffer that was bound at begin() (`size` pixels).
    void end(glm::ivec2 size);
    /// World to the light's clip space, and world to texture space ([0, 1] in x, y and depth).
    const glm::mat4& lightViewProj() const { return viewProj_; }
    glm::mat4 textureMatrix() const;
    unsigned texture() const { return texture_; }
    int resolution() const { return resolution_; }

  private:
    unsigned fbo_ = 0, texture_ = 0;
    int resolution_ = 0;
    int previous_ = 0;  // the framebuffer bound before begin()
    glm::mat4 viewProj_{1.0f};
};

}  // namespace br
