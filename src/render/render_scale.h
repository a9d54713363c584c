#pragma once
// How much of the screen's resolution the 3D scene is drawn at (the interface is always drawn at full
// resolution): a share of each axis, between a floor and the quality's ceiling, that follows the time
// frames take so the game holds its frame budget. Frames over budget bring the scale down at once, in
// proportion to the excess (the cost of a frame goes with its pixels, the square of the scale); frames
// well under budget for a few seconds raise it a step. A pinned scale stays where it is put.

namespace br {

/// Never less than half the screen's pixels along each axis.
inline constexpr float kMinRenderScale = 0.5f;

class RenderScale {
  public:
    /// `ceiling` (the quality's scale) and `floor` are shares of each axis, clamped to 0.5..1;
    /// `budget` is seconds per frame. The scale starts at the ceiling, or stays where it was when it
    /// already lies between the two.
    void configure(float ceiling, float floor, double budget);
    /// Holds the scale at `scale` (0.5..1) whatever frames take; a negative value lets it follow again.
    void pin(float scale);
    bool pinned() const { return pinned_; }

    /// Feeds the time one frame took, seconds. Frames longer than a quarter second (a scene loading,
    /// the page coming back) are hitches, not the game's pace, and are left out.
    void frame(double seconds);
    float scale() const { return scale_; }
    float ceiling() const { return ceiling_; }
    float floor() const { return floor_; }
    double budget() const { return budget_; }

  private:
    static constexpr int kWindow = 12;      // frames averaged before each decision
    static constexpr int kCalmWindows = 6;  // windows well under budget before a step up
    float scale_ = 1.0f, ceiling_ = 1.0f, floor_ = kMinRenderScale;
    double budget_ = 1.0 / 60.0;
    bool pinned_ = false;
    double sum_ = 0.0;
    int frames_ = 0;
    int calm_ = 0;
};

}  // namespace br
