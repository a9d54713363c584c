#include "app/headless_runner.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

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

    std::function<double()> clock = options.clock;
    if (!clock)
        clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    std::function<void(double)> sleep = options.sleep;
    if (!sleep) sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
    // Frame n is due at start + n frame times; a run that fell far behind starts counting afresh rather
    // than racing to catch up.
    double start = options.realTime ? clock() : 0.0;
    uint64_t paced = 0;

    uint64_t frames = 0;
    const char* reason = "time is up";
    while (frames < limit) {
        if (options.interrupted && options.interrupted->load()) {
            reason = "interrupted";
            break;
        }
        runtime.tick(frameTime);
        ++frames;
        if (options.realTime) {
            ++paced;
            const double ahead = start + static_cast<double>(paced) * frameTime - clock();
            if (ahead > 0.0) {
                sleep(ahead);
            } else if (ahead < -0.25) {
                start = clock();
                paced = 0;
            }
        }
        if (Application::quitRequested()) {
            reason = "the game quit";
            break;
        }
    }
    Log::info("headless: stopped after " + std::to_string(frames) + " frames (" + reason + ")");
    return frames;
}

}  // namespace br
