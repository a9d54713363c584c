// Cost of one world picture for the mode tiles: the world built in a runtime of its own, drawn offscreen
// at twice the size and averaged down. Needs a display (run it under xvfb-run where there is none).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/world_pictures.h"
#include "render/game_window.h"
#include "render/world_picture_renderer.h"
#include "scenes/world_content.h"

namespace br {
namespace {

void BM_RenderWorldPicture(benchmark::State& state) {
    Log::setStderr(false);
    std::string why;
    if (!windowAvailable(&why)) {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    GameWindow window({kWorldPictureSize.x, kWorldPictureSize.y, false, false});
    if (!window.ok()) {
        state.SkipWithError("the window did not open");
        return;
    }
    Runtime content;
    auto desc = worldNamed(state.range(0) == 0 ? "countryside" : "snow");
    if (!desc) {
        state.SkipWithError("no world content");
        return;
    }
    for (auto _ : state) {
        auto picture = renderWorldPicture(desc, kWorldPictureSize, &why);
        if (!picture) {
            state.SkipWithError(why.c_str());
            return;
        }
        benchmark::DoNotOptimize(picture->rgba.data());
    }
}
BENCHMARK(BM_RenderWorldPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace br
