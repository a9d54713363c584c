#include "render/widget_layer.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

namespace br {

void WidgetLayer::collect(glm::vec2 screen) {
    screen_ = screen;
    items_.clear();
    targets_.clear();
    for (GameObject* root : Runtime::current().scenes().allRoots()) visit(root);
}

void WidgetLayer::visit(GameObject* g) {
    if (!g->activeInHierarchy()) return;
    if (auto* layout = g->getComponent<RectLayout>()) {
        RectLayout::Rect rect = layout->screenRect(screen_);
        Handle<Button> button(g->getComponentInParent<Button>());
        float scale = screen_.y / RectLayout::kReference.y;
        // Backgrounds first, so the object's text sits on its own image.
        for (auto& c : g->components()) {
            if (!c->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(c.get())) {
                WidgetItem it{WidgetItem::Kind::Image, rect, img->color, {}, 0.0f, 1, button};
                if (img->filled) it.rect.max.x = rect.min.x + rect.extent().x * img->fillAmount();
                items_.push_back(it);
                if (img->color.a > 0.0f) targets_.push_back({it.rect, button});
            } else if (auto* raw = dynamic_cast<RawImage*>(c.get())) {
                items_.push_back({WidgetItem::Kind::RawImage, rect, raw->color, {}, 0.0f, 1, button});
                if (raw->color.a > 0.0f) targets_.push_back({rect, button});
            }
        }
        if (auto* b = g->getComponent<Button>(); b && b->enabled())
            targets_.push_back({rect, Handle<Button>(b)});
        for (auto& c : g->components()) {
            auto* t = dynamic_cast<Text*>(c.get());
            if (!t || !t->enabled() || t->text().empty()) continue;
            items_.push_back({WidgetItem::Kind::Text, rect, t->color, t->text(), t->fontSize * scale,
                              t->alignment, button});
        }
    }
    // Index loop: a child list may not change during the walk, but keep it safe against reallocation.
    for (size_t i = 0; i < g->children().size(); ++i) visit(g->children()[i].get());
}

const WidgetLayer::Target* WidgetLayer::targetAt(glm::vec2 point) const {
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (it->rect.contains(point)) return &*it;
    return nullptr;
}

bool WidgetLayer::covers(glm::vec2 point) const { return targetAt(point) != nullptr; }

Button* WidgetLayer::buttonAt(glm::vec2 point) const {
    const Target* t = targetAt(point);
    return t ? t->button.get() : nullptr;
}

bool WidgetLayer::pointerDown(int pointer, glm::vec2 point) {
    Button* b = buttonAt(point);
    if (!b) return false;
    pressed_[pointer] = Handle<Button>(b);
    return true;
}

bool WidgetLayer::pointerUp(int pointer, glm::vec2 point) {
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return false;
    Handle<Button> down = it->second;
    pressed_.erase(it);
    // Hit test against the layout of this frame: a button that moved away under the pointer is missed.
    Button* b = down.get();
    if (b && buttonAt(point) == b) b->click();
    return true;
}

bool WidgetLayer::isPressed(const Button* button) const {
    if (!button) return false;
    for (auto& [id, b] : pressed_)
        if (b.get() == button) return true;
    return false;
}

}  // namespace br
