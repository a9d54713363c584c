#pragma once
// The presenter: draws one frame of the game into the current OpenGL context, the 3D scene first and
// then every active widget by its rect layout, scaled from the 1280 x 720 reference to the window. It
// owns the WidgetLayer that the input mapping hit-tests against, so clicks land on what was drawn.
//
// Needs a current GL 3.3 context and an ImGui context with the SDL2 and OpenGL3 backends initialised,
// for its whole life.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "render/render_scale.h"
#include "render/scene_renderer.h"
#include "render/widget_layer.h"

namespace br {

class WidgetPainter;

class Presenter {
  public:
    Presenter();
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    /// False when the GL shader could not be made (widgets are still drawn).
    bool sceneReady() const;
    WidgetLayer& widgets() { return widgets_; }
    /// Figures of the last 3D frame drawn (draw calls, chunks and props drawn and culled).
    const SceneRenderer::Stats& sceneStats() const;

    /// Draws the loaded scenes for a window of `screen` pixels with a framebuffer of `framebuffer`
    /// pixels. `hover` is the mouse position (origin bottom-left), or null when it is outside. The 3D
    /// scene is drawn at the render scale, the widgets at full resolution.
    /// With `skipUnchanged` (a page, whose canvas keeps showing its last frame) a frame that would
    /// look exactly as the last one drawn (no 3D scene, the same widgets, tints and pictures, the same
    /// size) is not drawn, and false is returned.
    bool draw(glm::vec2 screen, glm::ivec2 framebuffer, const glm::vec2* hover);
    void setSkipUnchanged(bool on) { skipUnchanged_ = on; }

    /// The render scale: its ceiling follows the quality setting and its floor the stored setting
    /// (display::renderScaleFloor); the runner sets the frame budget and feeds it each frame's time.
    RenderScale& renderScale() { return scale_; }
    void setFrameBudget(double seconds) { budget_ = seconds; }
    /// Times every pass of the 3D scene (SceneRenderer::timePasses).
    void timePasses(bool on);

  private:
    void followSettings();
    bool sameAsLastDrawn(glm::ivec2 framebuffer, const glm::vec2* hover);

    WidgetLayer widgets_;
    RenderScale scale_;
    double budget_ = 1.0 / 60.0;
    float configuredCeiling_ = -1.0f, configuredFloor_ = -1.0f;
    double configuredBudget_ = -1.0;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<WidgetPainter> painter_;
    // What the last frame drawn showed, when skipping unchanged frames.
    struct Shown {
        WidgetItem item;
        std::uint64_t revision = 0;
        bool pressed = false, hovered = false;
        bool operator==(const Shown&) const = default;
    };
    bool skipUnchanged_ = false;
    std::vector<Shown> shown_, drawn_;
    glm::ivec2 drawnSize_{-1};
    unsigned fontTexture_ = 0;  // the font atlas, when made here rather than by the backend
};

}  // namespace br
