#pragma once
// Paints the interface layer with Dear ImGui's draw lists, on top of the 3D scene. Needs an ImGui context
// whose frame has begun.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

struct ImFont;

namespace br {

class WidgetLayer;
struct WidgetItem;
struct Texture;

class WidgetPainter {
  public:
    /// Adds the widget font to the current ImGui context's atlas (before the atlas is built).
    WidgetPainter();
    /// Deletes the uploaded pictures (needs the GL context still current).
    ~WidgetPainter();
    WidgetPainter(const WidgetPainter&) = delete;
    WidgetPainter& operator=(const WidgetPainter&) = delete;

    /// Paints every collected widget for a screen of `screen` pixels. `hover` is the mouse position
    /// (origin bottom-left) for the hover tint of buttons, or nothing when the mouse is away.
    void paint(const WidgetLayer& layer, glm::vec2 screen, const glm::vec2* hover) const;

    /// The pixels a text item takes as paint() lays it out: the width of its widest wrapped line and its
    /// lines times the font size. Needs the font atlas built (by a frame, or ImFontAtlas::Build).
    glm::vec2 textExtent(const WidgetItem& text) const;

  private:
    const ImFont* fontFor(float pixels) const;
    /// The GL texture of a picture, uploaded on first use.
    unsigned textureFor(const std::shared_ptr<const Texture>& texture) const;
    /// Deletes the uploads of pictures nobody holds any more.
    void evictUnused() const;

    struct Upload {
        unsigned name = 0;
        std::weak_ptr<const Texture> source;
        std::uint64_t revision = 0;
    };
    mutable std::unordered_map<std::uint64_t, Upload> uploads_;

    std::vector<ImFont*> fonts_;  // owned by ImGui's font atlas, smallest first
};

}  // namespace br
