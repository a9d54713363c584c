#pragma once
// The window front end: the game in an SDL2 window, drawn by the presenter every frame, with SDL input
// mapped to Input and the game's sound through an SDL audio device.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace br {

class Runtime;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Non-empty: render `frames` frames (counted from the last scripted click, when there are clicks),
    /// write the last one to this PNG file and return.
    std::string screenshot;
    int frames = 60;
    /// With a screenshot: write it this many times smaller, each shrink x shrink block of pixels averaged.
    int shrink = 1;
    /// Seconds of game time each frame advances; 0: the real time the frame took. Fixed steps draw the
    /// same frames on any machine (screenshots that are compared with reference pictures).
    double fixedStep = 0.0;
    /// With a screenshot: also write this JSON file, one entry per widget drawn (name, path, rect in
    /// pixels from the top-left as [left, top, right, bottom], and text).
    std::string layout;
    /// Above 0: the 3D scene's render scale, held there (0.5..1); otherwise it follows the frame budget,
    /// except in screenshot runs, which draw at full resolution so their pictures do not depend on the
    /// machine's speed.
    float renderScale = 0.0f;
    /// Time each pass of the 3D scene and print the means at the end of a screenshot run.
    bool passTimes = false;
    /// Sync buffer swaps to the display where the driver allows it.
    bool vsync = true;
    /// Stop after this many seconds of measured frame time; none: until the window closes or the game quits.
    std::optional<double> seconds;
    /// Buttons to click where they are drawn (objects by name), in order: each waits until its button is
    /// on top at its centre and can be pressed, and at least `clickEvery` frames after the previous
    /// click (the first from frame `clickEvery`); then a mouse press and release there takes the
    /// player's path. A button that does not show within 60 s ends the run with exit code 1.
    std::vector<std::string> clicks;
    int clickEvery = 10;
    /// Set from a signal handler to stop after the current frame. Not owned; may be null.
    const std::atomic<bool>* interrupted = nullptr;
};

/// True when a window can open here; otherwise `why` says plainly what is missing.
bool canOpenWindow(std::string* why);

/// Plays `runtime` (already set up, its first scene loaded) in a window until the player closes it or
/// the game quits. Returns the process exit code: 0, or 1 when the window or the screenshot failed.
int runWindow(Runtime& runtime, const WindowOptions& options);

}  // namespace br
