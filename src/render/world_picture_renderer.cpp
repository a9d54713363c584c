#include "render/world_picture_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/services/application.h"
#include "render/gl.h"
#include "render/scene_renderer.h"

namespace br {
namespace {

// Drawn at this many times the picture's size in each direction, then averaged down (smooth edges
// without a multisampled framebuffer).
constexpr int kSupersample = 2;
// A picture marker's camera looks this far below its heading.
constexpr float kPitchDegrees = 11.0f;
// The camera keeps at least this much air under it.
constexpr float kMinClearance = 2.5f;

glm::vec3 heading(const Marker& m) {
    const float yaw = glm::radians(m.yaw);
    return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

// The framebuffer the picture is drawn into: a colour and a depth renderbuffer, deleted with it.
class Target {
  public:
    explicit Target(glm::ivec2 size) : size_(size) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_);
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, buffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
        ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(previous_));
        glDeleteRenderbuffers(2, buffers_);
        glDeleteFramebuffers(1, &fbo_);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool ok() const { return ok_; }
    /// The drawn pixels, RGBA, bottom row first (as OpenGL keeps them).
    std::vector<std::uint8_t> read() const {
        std::vector<std::uint8_t> px(static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

  private:
    glm::ivec2 size_;
    GLint previous_ = 0;
    unsigned fbo_ = 0;
    unsigned buffers_[2] = {0, 0};
    bool ok_ = false;
};

// Averages `factor` x `factor` blocks of a bottom-up RGBA image into a top-down picture, opaque.
std::shared_ptr<Texture> averageDown(const std::vector<std::uint8_t>& px, glm::ivec2 size, int factor) {
    auto t = Texture::filled(size.x, size.y, 0);
    const size_t wide = static_cast<size_t>(size.x * factor);
    const int tall = size.y * factor;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                // Row y of the picture (from the top) is row tall - 1 - (y * factor + dy) from the bottom.
                const size_t row = static_cast<size_t>(tall - 1 - (y * factor + dy));
                for (int dx = 0; dx < factor; ++dx) {
                    const std::uint8_t* p = &px[(row * wide + static_cast<size_t>(x * factor + dx)) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            }
            std::uint8_t* out =
                &t->rgba[(static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4];
            const unsigned n = static_cast<unsigned>(factor * factor);
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
            out[3] = 255;
        }
    }
    return t;
}

}  // namespace

PictureView pictureViewOf(const World& world) {
    PictureView v;
    auto lift = [&](glm::vec3 p) {
        p.y = std::max(p.y, world.heightAt(p.x, p.z) + kMinClearance);
        return p;
    };
    if (const Marker* m = world.marker("picture")) {
        const float pitch = glm::radians(kPitchDegrees);
        v.eye = lift(m->position);
        v.target = v.eye + (heading(*m) * std::cos(pitch) - glm::vec3(0.0f, std::sin(pitch), 0.0f)) * 100.0f;
        return v;
    }
    if (const Marker* s = world.marker("spawn")) {
        const glm::vec3 ahead = heading(*s);
        v.eye = lift(s->position - ahead * 18.0f + glm::vec3(0.0f, 9.0f, 0.0f));
        v.target = s->position + ahead * 40.0f;
        return v;
    }
    const float middle = world.heightAt(0.0f, 0.0f);
    v.eye = {0.0f, middle + 60.0f, -world.desc().terrain.size * 0.35f};
    v.target = {0.0f, middle, 0.0f};
    return v;
}

std::shared_ptr<Texture> renderWorldPicture(std::shared_ptr<const WorldDesc> desc, glm::ivec2 size,
                                            std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return std::shared_ptr<Texture>();
    };
    if (!desc) return fail("no world");
    if (size.x <= 0 || size.y <= 0) return fail("a picture needs pixels");
    const glm::ivec2 drawn = size * kSupersample;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);

    std::vector<std::uint8_t> pixels;
    {
        // The world lives in a runtime of its own for as long as the picture takes, and goes with it.
        Runtime runtime;
        Application::setQualityLevel(4);
        GameObject* root = buildWorld(desc);
        auto* world = root ? root->getComponent<World>() : nullptr;
        if (!world) return fail("the world \"" + desc->name + "\" could not be built");
        const PictureView view = pictureViewOf(*world);
        GameObject* eye = GameObject::create("PictureCamera");
        auto* camera = eye->addComponent<Camera>();
        camera->fieldOfView = 50.0f;
        camera->farClipPlane = 900.0f;
        eye->transform().setPosition(view.eye);
        eye->transform().lookAt(view.target);
        runtime.tick(0.0);

        Target target(drawn);
        if (!target.ok()) return fail("the picture's framebuffer cannot be made");
        // A renderer of its own: its uploads are keyed by this runtime's meshes and go with them.
        SceneRenderer renderer;
        if (!renderer.ok()) return fail("the 3D shaders cannot be made");
        // Drawn once and far: a whole frame's triangles at once would be the window's highest memory.
        renderer.finishBatches(true);
        renderer.draw(drawn);
        pixels = target.read();
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return averageDown(pixels, size, kSupersample);
}

}  // namespace br
