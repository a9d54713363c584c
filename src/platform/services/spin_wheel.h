#pragma once
// A prize wheel: pieces with an icon, a label, an amount, a chance and their place on the wheel. A spin
// picks a piece at random, weighted by the chances, then turns the wheel for a while of game time,
// slowing down, until the pointer at the top rests on that piece; the end-of-spin handler set before
// the spin then receives it. The window draws the wheel from the object's RectLayout.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class AudioSource;

struct PrizePiece {
    /// Name of the sprite drawn beside the label (optional).
    std::string Icon;
    std::string Label;
    /// Coins the piece pays.
    int32_t Amount = 0;
    /// Weight in percent; pieces of chance 0 (or less, or NaN) never come up.
    float Chance = 0.0f;
    /// Position on the wheel, clockwise from the top; set by the wheel.
    int32_t Index = 0;
    /// Colour of its slice.
    Color color = Color::white();
};

class SpinWheel : public Component {
  public:
    using SpinEndHandler = std::function<void(const PrizePiece&)>;

    std::vector<PrizePiece> prizes;
    /// Game seconds one spin takes (at least one frame).
    float spinDuration = 4.0f;
    /// Whole turns before the wheel comes to rest.
    int32_t turns = 5;
    /// Plays `tickClip` as a slice passes the pointer (both optional).
    Handle<AudioSource> tickSource;
    AudioClipPtr tickClip;

    /// Replaces the end-of-spin handler (one handler per spin).
    void setSpinEndHandler(SpinEndHandler handler) { onEnd_ = std::move(handler); }
    /// Starts a spin. False (nothing happens) while a spin runs or when no piece can come up.
    bool Spin();
    bool isSpinning() const { return spinning_; }

    /// Where the wheel stands: degrees turned clockwise (0: piece 0 centred under the pointer).
    float angle() const { return angle_; }
    /// Degrees of one slice (360 / pieces).
    float sliceDegrees() const;
    /// The piece under the pointer now (-1 without pieces).
    int32_t pieceAtPointer() const;

    /// The piece a uniform number `u` in [0, 1) picks, weighted by the chances; -1 when none can.
    static int32_t pick(const std::vector<PrizePiece>& pieces, double u);
    /// Seeds the wheel's random numbers (tests, replays).
    void seed(uint32_t s) { random_.seed(s); }

    void awake() override;
    void update() override;

  private:
    std::mt19937 random_{std::random_device{}()};
    SpinEndHandler onEnd_;
    bool spinning_ = false;
    int32_t chosen_ = -1;
    float angle_ = 0.0f;
    float from_ = 0.0f, to_ = 0.0f;
    float elapsed_ = 0.0f;
};

}  // namespace br
