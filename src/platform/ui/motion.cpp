/*
 * Animates an object's RectLayout, the number in its Text or its rotation by one unscaled time
 * step per update. Panels, pop-ins and counters derive their look from the total time elapsed, so
 * a long frame skips ahead instead of stretching the motion. Panels and pop-ins restart that time
 * in onEnable and apply it at once, so the layout holds the opening look before the first update.
 */
#include "platform/ui/motion.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/widgets.h"

namespace br {
namespace {

float step() {
    float dt = Time::unscaledDeltaTime();
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

float easeOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); }

}  // namespace

void ButtonMotion::start() {
    // Clicks made before the start count as seen, so they cause no dip.
    if (auto* b = gameObject()->getComponent<Button>()) seen_ = b->clicks();
}

void ButtonMotion::update() {
    auto* b = gameObject()->getComponent<Button>();
    if (b && b->clicks() != seen_) {
        seen_ = b->clicks();
        pulse_ = 1.0f;
    } else {
        pulse_ = std::max(0.0f, pulse_ - step() / kDuration);
    }
    if (auto* l = gameObject()->getComponent<RectLayout>()) {
        l->visualScale = 1.0f - 0.08f * pulse_;
        l->highlight = 0.35f * pulse_;
    }
}

void PanelMotion::onEnable() {
    elapsed_ = 0.0f;
    apply();
}

void PanelMotion::update() {
    elapsed_ += step();
    apply();
}

float PanelMotion::progress() const { return duration > 0.0f ? std::min(elapsed_ / duration, 1.0f) : 1.0f; }

void PanelMotion::apply() {
    if (auto* l = gameObject()->getComponent<RectLayout>()) {
        float t = progress();
        l->alpha = t;
        l->visualScale = fromScale + (1.0f - fromScale) * easeOut(t);
    }
}

void PopIn::onEnable() {
    elapsed_ = 0.0f;
    apply();
}

void PopIn::update() {
    elapsed_ += step();
    apply();
}

void PopIn::apply() {
    auto* l = gameObject()->getComponent<RectLayout>();
    if (!l) return;
    float t = duration > 0.0f ? std::clamp((elapsed_ - delay) / duration, 0.0f, 1.0f) : 1.0f;
    // Keeps the widget hidden through the delay even when `duration` is 0, where the line above
    // gives 1.
    if (elapsed_ < delay) t = 0.0f;
    // Overshoots to 1.25 at 60 % and settles at 1.
    l->visualScale = t < 0.6f ? 1.25f * easeOut(t / 0.6f) : 1.25f - 0.25f * easeOut((t - 0.6f) / 0.4f);
    l->alpha = std::min(1.0f, t * 3.0f);
}

void CountUp::show(long long value) {
    if (!started_) {
        started_ = true;
        from_ = target_ = shown_ = value;
        write();
        return;
    }
    if (value == target_) return;
    // Starts from the number on show, so a new target in mid-count causes no jump.
    from_ = shown_;
    target_ = value;
    elapsed_ = 0.0f;
}

void CountUp::onEnable() {
    if (!fromZeroOnEnable) return;
    // Comes first because a number written while the object was inactive would be lost under the
    // write below.
    absorb();
    from_ = shown_ = 0;
    elapsed_ = 0.0f;
    if (started_) write();
}

void CountUp::absorb() {
    // A number someone else wrote becomes the new target; any other text is left alone.
    auto* t = gameObject()->getComponent<Text>();
    if (!t || t->text() == written_) return;
    const std::string& s = t->text();
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Text that is not wholly a number, such as "12 coins", or a number too big for long long ends
    // any running count, so update does not overwrite it.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        written_ = s;
        from_ = shown_ = target_;
        return;
    }
    show(v);
    // `s` refers to the Text's own string: if show has just rewritten it with prefix and suffix,
    // the new wording is recorded.
    written_ = s;
}

void CountUp::update() {
    absorb();
    if (shown_ == target_) return;
    elapsed_ += step();
    float t = duration > 0.0f ? std::min(elapsed_ / duration, 1.0f) : 1.0f;
    double v = static_cast<double>(from_) + static_cast<double>(target_ - from_) * easeOut(t);
    // From 100 to 200 at half time, easeOut gives 0.875 and 187.5 rounds to 188. The last step
    // takes the target itself, so rounding cannot miss it.
    shown_ = t >= 1.0f ? target_ : static_cast<long long>(std::llround(v));
    write();
}

void CountUp::write() {
    written_ = prefix + std::to_string(shown_) + suffix;
    if (auto* t = gameObject()->getComponent<Text>()) t->setText(written_);
}

void Turntable::update() {
    float dps = std::isfinite(degreesPerSecond) ? degreesPerSecond : 0.0f;
    transform().rotate({0.0f, dps * step(), 0.0f}, true);
}

}  // namespace br
