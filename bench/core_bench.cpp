// Frame cost of the runtime: many components updating, many routines waiting.
#include <benchmark/benchmark.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

// Times Runtime::tick at a fixed 1/60 s step under two loads: n objects whose one component does a
// single addition, and one component that owns n suspended routines. Setup and a first tick stay
// outside the timed loops.
struct Spinner : Component {
    float angle = 0.0f;
    void update() override { angle += 0.5f; }
};

struct Sleeper : Component {
    Routine sleep() {
        // The wait far outlasts the ticked time, so the timed frames carry routines that stay
        // suspended.
        for (;;) co_await wait(1e9);
    }
};

void BM_FrameTrivialUpdates(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::create("o")->addComponent<Spinner>();
    rt.tick(1.0 / 60);
    for (auto _ : state) rt.tick(1.0 / 60);
    // kIsRate divides by elapsed seconds and kInvert flips the result: 100 frames of 10,000
    // components in 0.01 s give 1e-8 s, or 10 ns each.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameTrivialUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWaitingRoutines(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    const int n = static_cast<int>(state.range(0));
    auto* s = GameObject::create("s")->addComponent<Sleeper>();
    rt.tick(1.0 / 60);
    // One owner for all routines keeps per-object cost out of the figure.
    for (int i = 0; i < n; ++i) s->startRoutine(s->sleep());
    for (auto _ : state) rt.tick(1.0 / 60);
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace br
