// The mission scene's costs. One frame of a main-mode level while driving with the cargo loose in the
// bed (game logic, physics, trigger and collision queries): goal under 0.5 ms. A whole level headless at
// 60 frames a second, from the call to the completion panel, driven by the autopilot: goal at least 200
// times faster than real time. A frame driving on sand with the ground's effects at high quality: goal
// under 1 ms, effects included. A level's load and unload (its world, objects and physics), each alone.
#include <benchmark/benchmark.h>

#include <chrono>

#include "missions/game_controller.h"
#include "missions/mission_glue.h"
#include "missions/mission_scripts.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/physics/physics_world.h"
#include "platform/services/analytics.h"
#include "platform/services/application.h"
#include "platform/store/memory_pref_store.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/ground_effects.h"
#include "platform/vehicles/wheel_controller.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"

namespace {

using namespace br;

std::unique_ptr<Runtime> missionRuntime() {
    RuntimeOptions o;
    o.store = std::make_unique<MemoryPrefStore>();
    auto rt = std::make_unique<Runtime>(std::move(o));
    registerScenes(rt->scenes());
    SaveData::Instance().setModeID(modes::kMain);
    rt->prefs().setInt(keys::mode.name, modes::kMain);
    SaveData::Instance().CurrentLevel = 0;
    rt->scenes().loadScene("Gameplay");
    rt->finishPendingLoad();
    return rt;
}

void run(Runtime& rt, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) rt.tick(1.0 / 60.0);
}

/// Accepts the call and hands the level to the autopilot, which gets in once the conversation is over.
void startDriving(Runtime& rt) {
    run(rt, 1.1);
    findAnyByName("acceptCall")->getComponent<Button>()->click();
    findAnyByName("Autopilot")->getComponent<MissionAutopilot>()->autoDrive();
}

void BM_mission_frame_with_cargo(benchmark::State& state) {
    auto rt = missionRuntime();
    startDriving(*rt);
    // On to the pick-up, where the crates are loaded, and a few seconds on with them in the bed.
    for (int i = 0; i < 60 * 60 && !findAnyByName("Cargo1"); ++i) rt->tick(1.0 / 60.0);
    run(*rt, 3.0);
    for (auto _ : state) rt->tick(1.0 / 60.0);
    state.counters["cargo"] = findAnyByName("Cargo1") ? 1 : 0;
    state.counters["ended"] = GameController::instance() && GameController::instance()->levelEnded();
}
BENCHMARK(BM_mission_frame_with_cargo)->Unit(benchmark::kMicrosecond)->Iterations(600);

// A frame of the mission scene while the truck drives on the desert's sand at full throttle, with the
// ground's effects at high quality (dust from the driven wheels, tracks from all four) or without them
// (argument 0): the effects' cost is the difference.
void BM_mission_frame_on_sand(benchmark::State& state) {
    const bool effects = state.range(0) != 0;
    RuntimeOptions o;
    o.store = std::make_unique<MemoryPrefStore>();
    Runtime rt(std::move(o));
    Application::setQualityLevel(5);
    registerScenes(rt.scenes());
    SaveData::Instance().setModeID(modes::kThird);  // the free start in the desert
    rt.prefs().setInt(keys::mode.name, modes::modeKeyValue(modes::kThird));
    rt.scenes().loadScene("Gameplay");
    rt.finishPendingLoad();
    run(rt, 0.5);
    GameObject* truck = GameObject::findWithTag("Player1");
    if (!truck) {
        state.SkipWithError("no truck");
        return;
    }
    if (auto* fx = truck->getComponent<GroundEffects>()) fx->setEnabled(effects);
    Input::setKey(KeyCode::W, true);
    run(rt, 2.0);
    for (auto _ : state) rt.tick(1.0 / 60.0);
    Input::setKey(KeyCode::W, false);
    const auto* fx = truck->getComponent<GroundEffects>();
    int sand = 0;
    for (WheelController* w : truck->getComponent<CarController>()->wheels())
        sand += w->contact().surface == SurfaceKind::Sand;
    state.counters["wheels_on_sand"] = sand;
    state.counters["dust_particles"] = fx ? fx->dustParticles() : 0;
    state.counters["track_ribbons"] = fx ? fx->trackRibbons() : 0;
    state.counters["kmh"] = truck->getComponent<CarController>()->forwardSpeed() * 3.6f;
}
BENCHMARK(BM_mission_frame_on_sand)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_mission_level_headless(benchmark::State& state) {
    double gameSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state) {
        auto rt = missionRuntime();
        const auto t0 = std::chrono::steady_clock::now();
        startDriving(*rt);
        int frames = static_cast<int>(1.1 * 60.0);
        while (frames < 60 * 240) {
            GameObject* done = findAnyByName("LevelComplete");
            if (done && done->activeInHierarchy()) break;
            rt->tick(1.0 / 60.0);
            ++frames;
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameSeconds += frames / 60.0;
        state.counters["completed"] = findAnyByName("LevelComplete")->activeInHierarchy();
    }
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
}
BENCHMARK(BM_mission_level_headless)->Unit(benchmark::kMillisecond)->Iterations(3);

// A mission level's world and objects built and torn down, as a frame's end carries out a load and the
// next frame starts the new objects (the level's ground, props and physics included); the other way is
// an empty scene, so that each side measures one.
void carryOutLoad(Runtime& rt, const char* scene) {
    rt.scenes().loadScene(scene);
    rt.finishPendingLoad();
    PhysicsWorld::get().flush();
    rt.tick(0.0);
}

std::unique_ptr<Runtime> emptyMissionRuntime() {
    auto rt = missionRuntime();
    rt->scenes().addToBuild("Empty", nullptr);
    carryOutLoad(*rt, "Empty");
    return rt;
}

void BM_mission_level_load(benchmark::State& state) {
    auto rt = emptyMissionRuntime();
    for (auto _ : state) {
        carryOutLoad(*rt, "Gameplay");
        state.PauseTiming();
        carryOutLoad(*rt, "Empty");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_mission_level_load)->Unit(benchmark::kMillisecond);

void BM_mission_level_unload(benchmark::State& state) {
    auto rt = emptyMissionRuntime();
    for (auto _ : state) {
        state.PauseTiming();
        carryOutLoad(*rt, "Gameplay");
        state.ResumeTiming();
        carryOutLoad(*rt, "Empty");
    }
}
BENCHMARK(BM_mission_level_unload)->Unit(benchmark::kMillisecond);

}  // namespace
