#include "render/widget_layer.h"

#include <algorithm>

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
                WidgetItem it{WidgetItem::Kind::Image, rect, img->color, {}, 0.0f, 1, button, false, nullptr};
                if (img->filled) it.rect.max.x = rect.min.x + rect.extent().x * img->fillAmount();
                items_.push_back(it);
                if (img->color.a > 0.0f) targets_.push_back({it.rect, button, {}});
            } else if (auto* raw = dynamic_cast<RawImage*>(c.get())) {
                WidgetItem it{
                    WidgetItem::Kind::RawImage, rect, raw->color, {}, 0.0f, 1, button, false, nullptr};
                it.texture = raw->texture;
                items_.push_back(std::move(it));
                if (raw->color.a > 0.0f) targets_.push_back({rect, button, {}});
            }
        }
        if (auto* b = g->getComponent<Button>(); b && b->enabled())
            targets_.push_back({rect, Handle<Button>(b), {}});
        if (auto* s = g->getComponent<Slider>(); s && s->enabled()) addSlider(*s, rect);
        if (auto* w = g->getComponent<SpinWheel>(); w && w->enabled()) {
            WidgetItem it;
            it.kind = WidgetItem::Kind::Wheel;
            it.rect = rect;
            it.wheel = Handle<SpinWheel>(w);
            items_.push_back(it);
        }
        for (auto& c : g->components()) {
            auto* t = dynamic_cast<Text*>(c.get());
            if (!t || !t->enabled() || t->text().empty()) continue;
            items_.push_back({WidgetItem::Kind::Text, rect, t->color, t->text(), t->fontSize * scale,
                              t->alignment, button, false, nullptr});
        }
    }
    // Index loop: a child list may not change during the walk, but keep it safe against reallocation.
    for (size_t i = 0; i < g->children().size(); ++i) visit(g->children()[i].get());
}

namespace {

// Where along a slider's track a pointer is: 0 at the handle's leftmost centre, 1 at its rightmost.
float alongTrack(const RectLayout::Rect& rect, glm::vec2 point) {
    float knob = rect.extent().y;
    float from = rect.min.x + knob * 0.5f, to = rect.max.x - knob * 0.5f;
    if (to <= from) return 0.0f;
    return std::clamp((point.x - from) / (to - from), 0.0f, 1.0f);
}

}  // namespace

void WidgetLayer::addSlider(Slider& s, const RectLayout::Rect& rect) {
    float h = rect.extent().y;
    float knob = h;
    float from = rect.min.x + knob * 0.5f, to = std::max(from, rect.max.x - knob * 0.5f);
    float x = from + (to - from) * s.normalizedValue();
    RectLayout::Rect track{{rect.min.x, rect.min.y + h * 0.32f}, {rect.max.x, rect.max.y - h * 0.32f}};
    RectLayout::Rect fill{track.min, {x, track.max.y}};
    RectLayout::Rect handle{{x - knob * 0.5f, rect.min.y}, {x + knob * 0.5f, rect.max.y}};
    // Faded while it cannot be moved, as a disabled button is.
    auto shown = [&](Color c) {
        return s.interactable ? c : Color{c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.5f};
    };
    WidgetItem it;
    it.rounded = true;
    it.rect = track, it.color = shown(s.trackColor);
    items_.push_back(it);
    it.rect = fill, it.color = shown(s.fillColor);
    items_.push_back(it);
    it.rect = handle, it.color = shown(s.handleColor);
    items_.push_back(it);
    targets_.push_back({rect, {}, Handle<Slider>(&s)});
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
    const Target* t = targetAt(point);
    if (!t) return false;
    if (Slider* s = t->slider.get()) {
        pressed_[pointer] = {{}, t->slider, t->rect};
        s->drag(alongTrack(t->rect, point));
        return true;
    }
    if (!t->button.get()) return false;
    pressed_[pointer] = {t->button, {}, {}};
    return true;
}

void WidgetLayer::pointerMove(int pointer, glm::vec2 point) {
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return;
    if (Slider* s = it->second.slider.get()) s->drag(alongTrack(it->second.track, point));
}

bool WidgetLayer::pointerUp(int pointer, glm::vec2 point) {
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return false;
    if (Slider* s = it->second.slider.get()) s->drag(alongTrack(it->second.track, point));
    Handle<Button> down = it->second.button;
    pressed_.erase(it);
    // Hit test against the layout of this frame: a button that moved away under the pointer is missed.
    Button* b = down.get();
    if (b && buttonAt(point) == b) b->click();
    return true;
}

bool WidgetLayer::isPressed(const Button* button) const {
    if (!button) return false;
    for (auto& [id, p] : pressed_)
        if (p.button.get() == button) return true;
    return false;
}

}  // namespace br
