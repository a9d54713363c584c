// The automation driver: a simulated minute of the main menu, as end-to-end tests and testers run it
// (goal: at least 1000 times faster than real time, i.e. under 60 ms), and the cost of one small command.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/automation.h"
#include "app/game_setup.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/store/memory_pref_store.h"

namespace br {
namespace {

/// The real game, past the splash, on the main menu.
std::unique_ptr<Runtime> mainMenu(AutomationDriver*& driver, std::unique_ptr<AutomationDriver>& holder) {
    Log::setStderr(false);
    RuntimeOptions o;
    o.store = std::make_unique<MemoryPrefStore>();
    auto runtime = startGame(std::move(o));
    holder = std::make_unique<AutomationDriver>(*runtime);
    driver = holder.get();
    driver->handleLine(R"({"cmd":"wait","seconds":10.5})");
    return runtime;
}

void BM_AutomationMainMenuMinute(benchmark::State& state) {
    AutomationDriver* driver = nullptr;
    std::unique_ptr<AutomationDriver> holder;
    auto runtime = mainMenu(driver, holder);
    if (runtime->scenes().activeScene().name() != "MainMenu") state.SkipWithError("not on the main menu");
    for (auto _ : state) {
        std::string answer = driver->handleLine(R"({"cmd":"step","frames":3600})");
        benchmark::DoNotOptimize(answer);
    }
    // Seconds of game time per second of wall time: the factor over real time.
    state.counters["x_real_time"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    holder.reset();
}
BENCHMARK(BM_AutomationMainMenuMinute)->Unit(benchmark::kMillisecond);

void BM_AutomationFindCommand(benchmark::State& state) {
    AutomationDriver* driver = nullptr;
    std::unique_ptr<AutomationDriver> holder;
    auto runtime = mainMenu(driver, holder);
    for (auto _ : state) {
        std::string answer = driver->handleLine(R"({"cmd":"find","path":"MainMenu/PlayBtn"})");
        benchmark::DoNotOptimize(answer);
    }
    holder.reset();
}
BENCHMARK(BM_AutomationFindCommand)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace br
