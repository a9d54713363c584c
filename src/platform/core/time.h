#pragma once
// Game time. Frame time is real time multiplied by the time scale; physics steps are fixed (0.02 s of
// scaled time). At time scale 0 nothing scaled moves: no fixed steps, no waits, no loading bars.

#include <cstdint>

namespace br {

struct TimeState {
    double time = 0.0;          // scaled seconds since start
    double unscaledTime = 0.0;  // real seconds since start (as the frame loop measured it)
    float deltaTime = 0.0f;     // scaled seconds of this frame
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double fixedTime = 0.0;
    double accumulator = 0.0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    int maxFixedStepsPerFrame = 8;
};

class Time {
  public:
    /// Scaled frame time; inside a physics step, the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static double time();
    static double unscaledTime();
    static float timeScale();
    /// Negative values are treated as 0.
    static void setTimeScale(float scale);
    static uint64_t frameCount();
    static TimeState& state();
};

}  // namespace br
