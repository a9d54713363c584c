/*
 * Walks the active object tree once a frame and flattens it into two lists: items to draw, back to
 * front, and targets that pointers can hit. The pointer methods search the targets of the latest
 * collect(), so that call must come before them. Presses are kept by pointer id across frames,
 * which lets a slider follow its pointer and a button click on release. They also feed back into
 * the next walk, where a held button is laid out slightly smaller.
 */
#include "render/widget_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/ui/theme.h"

namespace br {

void WidgetLayer::collect(glm::vec2 screen) {
    screen_ = screen;
    items_.clear();
    targets_.clear();
    std::vector<GameObject*> roots = Runtime::current().scenes().allRoots();
    auto order = [](GameObject* g) {
        auto* l = g->getComponent<RectLayout>();
        return l ? l->sortingOrder : 0;
    };
    // Higher sortingOrder comes later, so it is drawn on top and hit first. The sort is stable:
    // roots with orders 0, 5, 0 come out as first, third, second. A root without a RectLayout
    // counts as 0.
    std::stable_sort(roots.begin(), roots.end(),
                     [&](GameObject* a, GameObject* b) { return order(a) < order(b); });
    for (GameObject* root : roots) visit(root, Motion{});
}

namespace {

Color moved(Color c, float alpha, float highlight) {
    return {c.r + (1.0f - c.r) * highlight, c.g + (1.0f - c.g) * highlight, c.b + (1.0f - c.b) * highlight,
            c.a * alpha};
}

}  // namespace

// Motion is passed by value, so what one widget adds reaches its descendants but not its siblings.
// An inactive object ends the walk for its whole subtree; one without a RectLayout draws nothing,
// but its children are still visited.
void WidgetLayer::visit(GameObject* g, Motion motion) {
    if (!g->activeInHierarchy()) return;
    if (auto* layout = g->getComponent<RectLayout>()) {
        RectLayout::Rect laid = layout->screenRect(screen_);
        // This widget's own motion scales about its laid-out centre, then the ancestors' motion applies.
        float s = std::isfinite(layout->visualScale) ? std::max(layout->visualScale, 0.0f) : 1.0f;
        // A held button sinks a little under the finger.
        if (auto* held = g->getComponent<Button>(); held && isPressed(held)) s *= 0.94f;
        const glm::vec2 c = laid.center();
        // Scaling about c maps p to s * p + (1 - s) * c, and the ancestors' scale then multiplies
        // both parts. The shift must therefore be updated before motion.scale takes in s. With no
        // ancestor motion, s = 0.5 and c.x = 100, the shift is 50: x = 100 stays put and x = 60
        // moves to 80.
        motion.shift += motion.scale * (1.0f - s) * c;
        motion.scale *= s;
        motion.alpha *= std::isfinite(layout->alpha) ? std::clamp(layout->alpha, 0.0f, 1.0f) : 1.0f;
        if (std::isfinite(layout->highlight))
            motion.highlight = std::max(motion.highlight, std::clamp(layout->highlight, 0.0f, 1.0f));
        RectLayout::Rect rect{laid.min * motion.scale + motion.shift, laid.max * motion.scale + motion.shift};
        auto shade = [&](Color col) { return moved(col, motion.alpha, motion.highlight); };

        Handle<Button> button(g->getComponentInParent<Button>());
        // Theme and font sizes follow the screen's height alone: half the reference height halves
        // them, whatever the width.
        const float scale = screen_.y / RectLayout::kReference.y;
        const float corner = theme().cornerRadius * scale * motion.scale;
        // Backgrounds first, so the object's text sits on its own image.
        for (auto& comp : g->components()) {
            if (!comp->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(comp.get())) {
                WidgetItem it;
                it.kind = WidgetItem::Kind::Image;
                it.rect = rect;
                it.color = shade(img->color);
                it.button = button;
                it.icon = img->sprite.empty() ? nullptr : iconByName(img->sprite);
                // Full-screen backdrops keep square corners; bars and boxes get the theme's.
                it.corner = layout->stretch && !img->filled ? 0.0f : corner;
                it.round = img->round;
                it.outline = std::max(img->outline, 0.0f) * scale * motion.scale;
                it.outlineColor = shade(img->outlineColor);
                // Cuts the rect from the right: 200 pixels at a fillAmount of 0.25 leaves 50. The
                // target below uses the cut rect, so the empty part of a bar catches no press.
                if (img->filled) it.rect.max.x = rect.min.x + rect.extent().x * img->fillAmount();
                items_.push_back(it);
                if (img->color.a > 0.0f) targets_.push_back({it.rect, button, {}});
            } else if (auto* raw = dynamic_cast<RawImage*>(comp.get())) {
                WidgetItem it;
                it.kind = WidgetItem::Kind::RawImage;
                it.rect = rect;
                it.color = shade(raw->color);
                it.button = button;
                it.texture = raw->texture;
                // A texture takes precedence; the icon is looked up only when there is none.
                it.icon = raw->texture || raw->sprite.empty() ? nullptr : iconByName(raw->sprite);
                it.corner = corner;
                items_.push_back(std::move(it));
                if (raw->color.a > 0.0f) targets_.push_back({rect, button, {}});
            }
        }
        // Added even when the object has no image, so a bare button can still be pressed. Children
        // are visited later, so their targets lie above this one.
        if (auto* b = g->getComponent<Button>(); b && b->enabled())
            targets_.push_back({rect, Handle<Button>(b), {}});
        if (auto* sl = g->getComponent<Slider>(); sl && sl->enabled()) addSlider(*sl, rect, motion);
        // The wheel adds an item but no target, so it does not itself stop a pointer.
        if (auto* w = g->getComponent<SpinWheel>(); w && w->enabled()) {
            WidgetItem it;
            it.kind = WidgetItem::Kind::Wheel;
            it.rect = rect;
            it.wheel = Handle<SpinWheel>(w);
            items_.push_back(it);
        }
        for (auto& comp : g->components()) {
            auto* t = dynamic_cast<Text*>(comp.get());
            if (!t || !t->enabled() || t->text().empty()) continue;
            WidgetItem it;
            it.kind = WidgetItem::Kind::Text;
            it.rect = rect;
            it.color = shade(t->color);
            it.text = t->text();
            it.fontSize = t->fontSize * scale * motion.scale;
            it.alignment = t->alignment;
            it.button = button;
            items_.push_back(std::move(it));
        }
    }
    // Index loop: a child list may not change during the walk, but keep it safe against reallocation.
    for (size_t i = 0; i < g->children().size(); ++i) visit(g->children()[i].get(), motion);
}

namespace {

// Where along a slider's track a pointer is: 0 at the handle's leftmost centre, 1 at its rightmost.
float alongTrack(const RectLayout::Rect& rect, glm::vec2 point) {
    // The handle is as wide as the rect is high, so its centre stays half a height from either
    // end. For x from 100 to 300 and a height of 20 the centre runs from 110 to 290, and a pointer
    // at 200 gives 0.5.
    float knob = rect.extent().y;
    float from = rect.min.x + knob * 0.5f, to = rect.max.x - knob * 0.5f;
    // A rect no wider than it is high leaves no travel, and the division below would fail.
    if (to <= from) return 0.0f;
    return std::clamp((point.x - from) / (to - from), 0.0f, 1.0f);
}

}  // namespace

// Uses the same handle geometry as alongTrack(); change both together, or the handle no longer
// sits under the pointer that drags it.
void WidgetLayer::addSlider(Slider& s, const RectLayout::Rect& rect, const Motion& motion) {
    float h = rect.extent().y;
    float knob = h;
    float from = rect.min.x + knob * 0.5f, to = std::max(from, rect.max.x - knob * 0.5f);
    float x = from + (to - from) * s.normalizedValue();
    // Trimming 32% from top and bottom leaves the middle 36%: 18 of 50 pixels.
    RectLayout::Rect track{{rect.min.x, rect.min.y + h * 0.32f}, {rect.max.x, rect.max.y - h * 0.32f}};
    RectLayout::Rect fill{track.min, {x, track.max.y}};
    RectLayout::Rect handle{{x - knob * 0.5f, rect.min.y}, {x + knob * 0.5f, rect.max.y}};
    // Faded while it cannot be moved, as a disabled button is.
    auto shown = [&](Color c) {
        Color faded = s.interactable ? c : Color{c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.5f};
        return moved(faded, motion.alpha, motion.highlight);
    };
    // One item is reused for track, fill and handle, pushed in that order so the handle ends up on
    // top.
    WidgetItem it;
    it.rounded = true;
    it.rect = track, it.color = shown(s.trackColor);
    items_.push_back(it);
    it.rect = fill, it.color = shown(s.fillColor);
    items_.push_back(it);
    it.rect = handle, it.color = shown(s.handleColor);
    items_.push_back(it);
    // The target is the whole rect, so a press anywhere along the track moves the slider, not just
    // one on the handle.
    targets_.push_back({rect, {}, Handle<Slider>(&s)});
}

// Searches backwards because later targets lie on top. The result points into targets_, so it is
// valid only until the next collect().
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
        // Keeps a copy of the rect, so the drag is measured against the same track even if the
        // layout moves meanwhile.
        pressed_[pointer] = {{}, t->slider, t->rect};
        s->drag(alongTrack(t->rect, point));
        return true;
    }
    // A plain image stops the search but records no press, so later moves and the release of this
    // pointer are ignored here too.
    if (!t->button.get()) return false;
    pressed_[pointer] = {t->button, {}, {}};
    return true;
}

void WidgetLayer::pointerMove(int pointer, glm::vec2 point) {
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return;
    // A pointer that leaves the slider keeps dragging it, as alongTrack() clamps to the ends.
    if (Slider* s = it->second.slider.get()) s->drag(alongTrack(it->second.track, point));
}

bool WidgetLayer::pointerUp(int pointer, glm::vec2 point) {
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return false;
    if (Slider* s = it->second.slider.get()) s->drag(alongTrack(it->second.track, point));
    Handle<Button> down = it->second.button;
    // The press is removed before click() runs, so whatever the click sets off already sees the
    // pointer as released, and no iterator into pressed_ is used afterwards.
    pressed_.erase(it);
    // Hit test against the layout of this frame: a button that moved away under the pointer is missed.
    Button* b = down.get();
    if (b && buttonAt(point) == b) b->click();
    // The pointer belonged to the interface even when nothing was clicked, so its release is still
    // claimed.
    return true;
}

bool WidgetLayer::isPressed(const Button* button) const {
    // A slider's press holds an empty button handle, which a null argument would otherwise match.
    if (!button) return false;
    for (auto& [id, p] : pressed_)
        if (p.button.get() == button) return true;
    return false;
}

}  // namespace br
