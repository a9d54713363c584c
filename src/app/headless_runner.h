#pragma once
// The frame loop without a window: fixed frame time, as fast as the machine allows, or at real time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace br {

class Runtime;

struct HeadlessOptions {
    /// Each frame advances 1/fps s; must be positive.
    int fps = 60;
    /// Stop after this many seconds of frame time (frames x 1/fps, so a paused game still stops);
    /// none: run until the game quits or `interrupted`.
    std::optional<double> seconds;
    /// Set from another thread or a signal handler to stop after the current frame. Not owned; may be null.
    const std::atomic<bool>* interrupted = nullptr;
    /// Pace frames at real time (fps frames a second of the wall clock) instead of as fast as possible:
    /// for a run with no end in sight, which would otherwise spin a core for nothing.
    bool realTime = false;
    /// The clock and the sleep that pace a real-time run, in seconds; empty: the steady clock and the
    /// thread's own sleep (tests put a fake clock here).
    std::function<double()> clock;
    std::function<void(double seconds)> sleep;
};

/// Runs frames on `runtime` until a stop condition holds; returns the number of frames run.
uint64_t runHeadless(Runtime& runtime, const HeadlessOptions& options);

}  // namespace br
