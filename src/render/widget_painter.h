#pragma once
// Paints the interface layer with Dear ImGui's draw lists, on top of the 3D scene. Needs an ImGui context
// whose frame has begun.

#include <glm/glm.hpp>
#include <vector>

struct ImFont;

namespace br {

class WidgetLayer;

class WidgetPainter {
  public:
    /// Adds the widget font to the current ImGui context's atlas (before the atlas is built).
    WidgetPainter();

    /// Paints every collected widget for a screen of `screen` pixels. `hover` is the mouse position
    /// (origin bottom-left) for the hover tint of buttons, or nothing when the mouse is away.
    void paint(const WidgetLayer& layer, glm::vec2 screen, const glm::vec2* hover) const;

  private:
    const ImFont* fontFor(float pixels) const;

    std::vector<ImFont*> fonts_;  // owned by ImGui's font atlas, smallest first
};

}  // namespace br
