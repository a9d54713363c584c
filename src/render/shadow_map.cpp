/*
 * Builds the sun's view and projection matrix and owns the depth texture and framebuffer that
 * shadow casters are drawn into. A shadow pass runs aim(), begin(), the draws with
 * lightViewProj(), then end(); lit shaders afterwards look up texture() through textureMatrix().
 * The GL objects are kept between passes and remade only at a new size. The framebuffer that
 * begin() finds bound is remembered for end() to bring back.
 */
#include "render/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "render/gl.h"

namespace br {

ShadowMap::~ShadowMap() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
}

void ShadowMap::aim(const glm::vec3& sunDir, const glm::vec3& focus, float halfSize, int resolution) {
    // A zero vector cannot be normalized, so it counts as light falling straight down.
    const glm::vec3 dir = glm::length(sunDir) > 0.0f ? glm::normalize(sunDir) : glm::vec3(0.0f, -1.0f, 0.0f);
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // sun takes Z instead of Y.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    constexpr float kBack = 400.0f;  // far enough behind the box to catch tall hills casting into it
    glm::mat4 view = glm::lookAt(focus - dir * kBack, focus, up);
    // Move the box by whole texels only.
    const float texel = 2.0f * halfSize / static_cast<float>(std::max(resolution, 1));
    const glm::vec4 origin = view * glm::vec4(focus, 1.0f);
    const glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
    view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0.0f)) * view;
    // The eye sits kBack before the focus, so the far plane reaches 2 * halfSize beyond it: a
    // halfSize of 110 gives a depth range of 1 to 620.
    const glm::mat4 proj =
        glm::ortho(-halfSize, halfSize, -halfSize, halfSize, 1.0f, kBack + 2.0f * halfSize);
    viewProj_ = proj * view;
}

glm::mat4 ShadowMap::textureMatrix() const {
    // The scale acts first, then the shift: -1 becomes -0.5 + 0.5 = 0, and 1 becomes 1.
    const glm::mat4 bias =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    return bias * viewProj_;
}

bool ShadowMap::begin(int resolution) {
    if (resolution <= 0) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_);
    if (resolution != resolution_ || !fbo_) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (texture_) glDeleteTextures(1, &texture_);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // 16 bits of depth step 1 cm over the map's 620 m, far finer than the shadow's bias, in half the
        // memory (8 MB at 2048 texels).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, resolution, resolution, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Edge clamping (OpenGL ES has no border colour): the shader fades the shadow out before the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a sampler2DShadow lookup return the result of the depth comparison instead of the
        // depth; OpenGL ES also needs this before it filters a depth texture linearly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
        // There is no colour attachment, and desktop OpenGL can call the framebuffer incomplete
        // unless its draw and read buffers are off.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(previous_));
        glBindTexture(GL_TEXTURE_2D, 0);
        resolution_ = resolution;
        if (!complete) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteTextures(1, &texture_);
            // Zeroed ids make the next begin() try again although resolution_ already matches, and
            // keep the destructor from deleting them twice.
            fbo_ = texture_ = 0;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, resolution_, resolution_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Slope-scaled offset keeps surfaces from shadowing themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    return true;
}

// Only the framebuffer was saved, so the caller supplies the viewport size; the depth test stays
// enabled.
void ShadowMap::end(glm::ivec2 size) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(previous_));
    glViewport(0, 0, size.x, size.y);
}

}  // namespace br
