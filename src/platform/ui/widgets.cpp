#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"

namespace br {

void Image::setFillAmount(float f) { fill_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.raise();
    return true;
}

RectLayout::Rect RectLayout::referenceRect() const { return screenRect(kReference); }

RectLayout::Rect RectLayout::screenRect(glm::vec2 screen) const {
    // Anchors follow the screen's shape; offsets and sizes scale with its height.
    Rect parent{{0.0f, 0.0f}, screen};
    for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
        if (auto* l = p->getComponent<RectLayout>()) {
            parent = l->screenRect(screen);
            break;
        }
    }
    if (stretch) return parent;
    float scale = screen.y / kReference.y;
    glm::vec2 c = parent.min + parent.extent() * anchor + offset * scale;
    return {c - size * scale * 0.5f, c + size * scale * 0.5f};
}

}  // namespace br
