#include "render/presenter.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "platform/render/camera.h"
#include "platform/services/application.h"
#include "platform/ui/touch_settings.h"
#include "render/gl.h"
#include "render/scene_renderer.h"
#include "render/widget_painter.h"

namespace br {
namespace {

// The font atlas in one byte a texel (1 MB in the driver) instead of the backend's white-and-alpha four:
// the texture's swizzle makes it white with the glyph's coverage as alpha. OpenGL ES has no swizzle, so
// a browser keeps the backend's. Returns the texture made, or 0.
unsigned narrowFontTexture(ImFontAtlas& fonts) {
#ifdef __EMSCRIPTEN__
    (void)fonts;
    return 0;
#else
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    fonts.GetTexDataAsAlpha8(&pixels, &width, &height);
    if (!pixels || width <= 0 || height <= 0) return 0;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    fonts.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
    return texture;
#endif
}

}  // namespace

Presenter::Presenter()
    : scene_(std::make_unique<SceneRenderer>()), painter_(std::make_unique<WidgetPainter>()) {}

Presenter::~Presenter() {
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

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
    // The font atlas's pixels (about 5 MB) are in the texture now, and the atlas is never built again:
    // neither they nor the font files read for it (2 MB) are needed any more.
    if (ImFontAtlas* fonts = ImGui::GetIO().Fonts; fonts->TexID && fonts->TexPixelsAlpha8) {
        fontTexture_ = narrowFontTexture(*fonts);
        fonts->ClearTexData();
        fonts->ClearInputData();
    }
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
