#include "app/headless_runner.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"

namespace br {

uint64_t runHeadless(Runtime& runtime, const HeadlessOptions& options) {
    const int fps = options.fps > 0 ? options.fps : 60;
    const double frameTime = 1.0 / fps;
    uint64_t limit = std::numeric_limits<uint64_t>::max();
    // Whole frames covering the time; the tolerance keeps 11 s at 60 fps at 660 frames, not 661.
    if (options.seconds) limit = static_cast<uint64_t>(std::ceil(*options.seconds * fps - 1e-9));

    uint64_t frames = 0;
    const char* reason = "time is up";
    while (frames < limit) {
        if (options.interrupted && options.interrupted->load()) {
            reason = "interrupted";
            break;
        }
        runtime.tick(frameTime);
        ++frames;
        if (Application::quitRequested()) {
            reason = "the game quit";
            break;
        }
    }
    Log::info("headless: stopped after " + std::to_string(frames) + " frames (" + reason + ")");
    return frames;
}

}  // namespace br
