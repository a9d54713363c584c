// A race on the race-track world: the player's vehicle (driven by the racing kit's autopilot) and five
// AI opponents. One frame of game logic and physics at 60 fps (goal: under 1 ms), the same race run
// headless as fast as it goes (goal: at least 100 times real time), and the mixing of its sound.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_system.h"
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

namespace {

// The sound of that race: every source the game plays in it (six engines, their tyres, the ambience,
// the music) as the game hands it to the device each frame, mixed by the device's mixer. One iteration
// is one second of 48 kHz stereo in 60 frames; "core_share" is the share of one core it takes (goal:
// under 3 %).
void BM_race_mix_one_second_of_sound(benchmark::State& state) {
    Runtime rt;
    startRace(rt);
    for (int i = 0; i < 5 * 60; ++i) rt.tick(kFrame);  // well into the race: every engine revving
    std::vector<std::vector<ActiveVoice>> frames;
    for (int i = 0; i < 60; ++i) {
        rt.tick(kFrame);
        frames.push_back(AudioSystem::get().voices());
    }
    AudioMixer mixer(48000, 2);
    std::vector<float> out(800 * 2);
    for (auto _ : state) {
        for (const auto& voices : frames) {
            mixer.setVoices(voices);
            mixer.mix(out.data(), 800);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(frames.back().size());
    state.counters["core_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["racers"] = racers();
}
BENCHMARK(BM_race_mix_one_second_of_sound)->Unit(benchmark::kMillisecond);

}  // namespace
