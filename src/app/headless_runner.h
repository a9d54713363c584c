#pragma once
// The frame loop without a window: fixed frame time, as fast as the machine allows.

#include <atomic>
#include <cstdint>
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
};

/// Runs frames on `runtime` until a stop condition holds; returns the number of frames run.
uint64_t runHeadless(Runtime& runtime, const HeadlessOptions& options);

}  // namespace br
