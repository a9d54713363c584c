#pragma once
// Interface motion that runs on unscaled time, so it plays on result and pause panels where the game
// is stopped (time scale 0). Each component animates its object's RectLayout motion fields (see
// RectLayout::visualScale) or its Text; none changes layout, so hit tests and the automation driver
// see the widgets where they were laid out.

#include <cstdint>
#include <string>

#include "platform/core/component.h"

namespace br {

class Button;
class Text;

/// A button's answer to a click: it dips in scale and flashes light for a few frames.
class ButtonMotion : public Component {
  public:
    /// Seconds the dip lasts.
    static constexpr float kDuration = 0.18f;
    void start() override;
    void update() override;
    /// 0 at rest, 1 at the moment of a click.
    float pulse() const { return pulse_; }

  private:
    std::uint64_t seen_ = 0;
    float pulse_ = 0.0f;
};

/// A panel that opens with a short fade and scale each time it becomes active.
class PanelMotion : public Component {
  public:
    /// Seconds from invisible to fully shown.
    float duration = 0.2f;
    /// The scale it grows from.
    float fromScale = 0.88f;
    void onEnable() override;
    void update() override;
    /// 0 just opened, 1 fully shown.
    float progress() const;

  private:
    void apply();
    float elapsed_ = 0.0f;
};

/// A widget that pops in (scale 0 to a little over 1 and back) after `delay` seconds each time it
/// becomes active: the stars of a result panel, one after another.
class PopIn : public Component {
  public:
    float delay = 0.0f;
    float duration = 0.35f;
    void onEnable() override;
    void update() override;
    /// True once it has fully popped in.
    bool done() const { return elapsed_ >= delay + duration; }

  private:
    void apply();
    float elapsed_ = 0.0f;
};

/// A number that counts up (or down) to its new value, on a Text of the same object. Other code may
/// also just write a whole number into the Text: the counter then counts to it from what it showed.
class CountUp : public Component {
  public:
    /// Seconds a change takes.
    float duration = 0.6f;
    /// Count from 0 each time the object becomes active (a reward on a result panel).
    bool fromZeroOnEnable = false;
    /// Put before and after the number.
    std::string prefix, suffix;
    /// Sets the value to show. The first call shows it at once; a later one counts toward it from what
    /// is shown now.
    void show(long long value);
    /// The number shown now.
    long long shown() const { return shown_; }
    long long target() const { return target_; }
    void onEnable() override;
    void update() override;

  private:
    void write();
    void absorb();
    std::string written_;
    bool started_ = false;
    long long from_ = 0, target_ = 0, shown_ = 0;
    float elapsed_ = 0.0f;
};

/// Turns its object about the vertical axis at `degreesPerSecond` of unscaled time (a turntable).
class Turntable : public Component {
  public:
    float degreesPerSecond = 20.0f;
    void update() override;
};

}  // namespace br
