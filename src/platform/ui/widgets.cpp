/*
 * Holds the widgets' value rules, input gates and placement. Player input enters through click and
 * drag, which refuse it on inactive widgets; slider changes then pass through clampToRange before
 * listeners hear of them.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

namespace br {

// NaN is caught first because clamp would let it through.
void Image::setFillAmount(float f) { fill_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Without the focus only what holds it (the ad on screen) takes clicks.
    if (!Runtime::current().runsNow(gameObject())) return false;
    // Counted before the listeners run, so they already see the new count.
    ++clicks_;
    onClick.raise();
    return true;
}

float Slider::clampToRange(float v) const {
    float lo = std::isnan(minValue) ? 0.0f : minValue;
    float hi = std::isnan(maxValue) ? lo : std::max(lo, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // Rounds, then keeps to whole numbers inside the range: with 0.5 to 3.5, 3.5 rounds to 4 and
    // is brought back to 3. The inner max keeps the bounds in the order clamp requires.
    if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::max(std::ceil(lo), std::floor(hi)));
    return v;
}

void Slider::setValueWithoutNotify(float v) { value_ = clampToRange(v); }

void Slider::setValue(float v) {
    float before = value_;
    value_ = clampToRange(v);
    if (value_ != before) onValueChanged.raise(value_);
}

float Slider::normalizedValue() const {
    // The infinities yield the ends that can really be reached, so a whole-number slider over 0.5
    // to 3.5 measures from 1 to 3.
    float lo = clampToRange(-INFINITY), hi = clampToRange(INFINITY);
    float span = hi - lo;
    return span > 0.0f && std::isfinite(span) ? (value_ - lo) / span : 0.0f;
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) t = 0.0f;
    float lo = std::isnan(minValue) ? 0.0f : minValue;
    float hi = std::isnan(maxValue) ? lo : std::max(lo, maxValue);
    setValue(lo + (hi - lo) * std::clamp(t, 0.0f, 1.0f));
}

bool Slider::drag(float t) {
    if (!interactable || !isActiveAndEnabled()) return false;
    setNormalizedValue(t);
    return true;
}

RectLayout::Rect RectLayout::referenceRect() const { return screenRect(kReference); }

RectLayout::Rect RectLayout::screenRect(glm::vec2 screen) const {
    // Anchors follow the screen's shape; offsets and sizes scale with its height.
    Rect parent{{0.0f, 0.0f}, screen};
    // Ancestors without a layout are skipped; the nearest one with a layout resolves its own
    // parents recursively.
    for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
        if (auto* l = p->getComponent<RectLayout>()) {
            parent = l->screenRect(screen);
            break;
        }
    }
    if (stretch) return parent;
    // On a 2560 x 1080 screen the scale is 1.5, so a 100 x 30 widget covers 150 x 45 pixels.
    return placed(parent, screen.y / kReference.y, anchor, offset, size);
}

RectLayout::Rect RectLayout::placed(const Rect& parent, float scale, glm::vec2 anchor, glm::vec2 offset,
                                    glm::vec2 size) {
    const glm::vec2 c = parent.min + parent.extent() * anchor + offset * scale;
    return {c - size * scale * 0.5f, c + size * scale * 0.5f};
}

}  // namespace br
