#include "render/presenter.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "platform/render/camera.h"
#include "platform/services/application.h"
#include "platform/ui/touch_settings.h"
#include "render/scene_renderer.h"
#include "render/widget_painter.h"

namespace br {

Presenter::Presenter()
    : scene_(std::make_unique<SceneRenderer>()), painter_(std::make_unique<WidgetPainter>()) {}

Presenter::~Presenter() = default;

bool Presenter::sceneReady() const { return scene_->ok(); }

const SceneRenderer::Stats& Presenter::sceneStats() const { return scene_->stats(); }

void Presenter::timePasses(bool on) { scene_->timePasses(on); }

void Presenter::followSettings() {
    const float ceiling = renderQualityFor(Application::qualityLevel()).renderScale;
    const float floor = display::renderScaleFloor();
    if (ceiling == configuredCeiling_ && floor == configuredFloor_ && budget_ == configuredBudget_) return;
    scale_.configure(ceiling, floor, budget_);
    configuredCeiling_ = ceiling;
    configuredFloor_ = floor;
    configuredBudget_ = budget_;
}

bool Presenter::sameAsLastDrawn(glm::ivec2 framebuffer, const glm::vec2* hover) {
    Button* hovered = hover ? widgets_.buttonAt(*hover) : nullptr;
    shown_.clear();
    for (const WidgetItem& it : widgets_.items()) {
        // A wheel turns by its own state, not by its item; what it leaves behind must be drawn again.
        if (it.kind == WidgetItem::Kind::Wheel) {
            drawnSize_ = glm::ivec2(-1);
            return false;
        }
        Button* b = it.button.get();
        shown_.push_back(
            {it, it.texture ? it.texture->revision : 0, b && widgets_.isPressed(b), b && b == hovered});
    }
    // A 3D scene moves by itself (its camera, the sky, particles).
    const bool same = !Camera::main() && framebuffer == drawnSize_ && shown_ == drawn_;
    drawn_.swap(shown_);
    drawnSize_ = framebuffer;
    return same;
}

bool Presenter::draw(glm::vec2 screen, glm::ivec2 framebuffer, const glm::vec2* hover) {
    widgets_.collect(screen);
    if (skipUnchanged_ && sameAsLastDrawn(framebuffer, hover)) return false;
    ImGui_ImplOpenGL3_NewFrame();
    // The font atlas's pixels (about 5 MB) are in the texture now; the atlas is never built again.
    if (ImFontAtlas* fonts = ImGui::GetIO().Fonts; fonts->TexID && fonts->TexPixelsAlpha8)
        fonts->ClearTexData();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    followSettings();
    scene_->draw(framebuffer, scale_.scale());
    painter_->paint(widgets_, screen, hover);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return true;
}

}  // namespace br
