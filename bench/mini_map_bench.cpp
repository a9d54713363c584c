// The minimap of a race on the snow world, as the race scene builds it at each quality level (1 Low,
// 3 Medium, 4 High): drawing it for one frame (goal: under 1 ms of CPU), and drawing the world's map it
// reads from, once at the scene's start.
#include <benchmark/benchmark.h>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/ui/mini_map.h"
#include "platform/world/world.h"
#include "platform/world/world_map.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"

namespace {

using namespace br;

MiniMap* startRace(Runtime& rt, int quality) {
    registerScenes(rt.scenes());
    Application::setQualityLevel(quality);
    SaveData::Instance().setModeID(modes::kSnow);
    SaveData::Instance().CurrentLevelSnow = 0;
    rt.scenes().loadScene("Racing");
    rt.finishPendingLoad();
    for (int i = 0; i < 5 * 60; ++i) rt.tick(1.0 / 60.0);
    GameObject* g = GameObject::find("MiniMap");
    return g ? g->getComponent<MiniMap>() : nullptr;
}

void BM_minimap_frame(benchmark::State& state) {
    Runtime rt;
    MiniMap* map = startRace(rt, static_cast<int>(state.range(0)));
    if (!map) {
        state.SkipWithError("no minimap in the race scene");
        return;
    }
    for (auto _ : state) map->draw();
    state.counters["pixels"] = map->picture()->width;
}
BENCHMARK(BM_minimap_frame)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_minimap_world_picture(benchmark::State& state) {
    Runtime rt;
    startRace(rt, 4);
    const World* world = World::current();
    if (!world) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(mapOfWorld(*world));
}
BENCHMARK(BM_minimap_world_picture)->Unit(benchmark::kMillisecond);

}  // namespace
