// A race on the race-track world: the player's vehicle (driven by the racing kit's autopilot) and five
// AI opponents. One frame of game logic and physics at 60 fps (goal: under 1 ms), and the same race run
// headless as fast as it goes (goal: at least 100 times real time).
#include <benchmark/benchmark.h>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/racing/race_manager.h"
#include "platform/store/pref_store.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/racing_scene.h"

namespace {

using namespace br;

constexpr double kFrame = 1.0 / 60.0;

/// The fifth race level (five opponents), just past the countdown.
void startRace(Runtime& rt) {
    registerScenes(rt.scenes());
    SaveData::Instance().setModeID(modes::kRace);
    SaveData::Instance().RacingTrakCurrentLevel = 4;
    rt.prefs().setInt(kRaceAutopilotKey, 1);
    rt.scenes().loadScene("Racing");
    rt.finishPendingLoad();
    for (int i = 0; i < 4 * 60; ++i) rt.tick(kFrame);
}

int racers() {
    GameObject* g = GameObject::find("RaceManager");
    return g ? static_cast<int>(g->getComponent<RaceManager>()->racers.size()) : 0;
}

void BM_race_frame_player_and_five_ai(benchmark::State& state) {
    Runtime rt;
    startRace(rt);
    for (auto _ : state) rt.tick(kFrame);
    state.counters["racers"] = racers();
}
BENCHMARK(BM_race_frame_player_and_five_ai)->Unit(benchmark::kMicrosecond);

void BM_race_headless_ten_seconds(benchmark::State& state) {
    Runtime rt;
    startRace(rt);
    for (auto _ : state)
        for (int i = 0; i < 600; ++i) rt.tick(kFrame);
    // Game seconds per second of wall time: how many times faster than real time.
    state.counters["x_realtime"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["racers"] = racers();
}
BENCHMARK(BM_race_headless_ten_seconds)->Unit(benchmark::kMillisecond);

}  // namespace
