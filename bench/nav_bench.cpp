// Cost of building the navigation mesh of a shipped world (its terrain, solid props and water, as the
// mission scene builds it) and of one path query across it, as the route line makes every frame.
#include <benchmark/benchmark.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/world/world.h"
#include "scenes/world_content.h"

namespace br {
namespace {

const char* const kWorlds[] = {"countryside", "desert", "jungle", "snow"};

World* built(Runtime&, int index) {
    GameObject* root = buildWorld(worldNamed(kWorlds[index]));
    return root ? root->getComponent<World>() : nullptr;
}

void BM_NavMeshBuildWorld(benchmark::State& state) {
    Runtime rt;
    World* world = built(rt, static_cast<int>(state.range(0)));
    if (!world) {
        state.SkipWithError("the world did not build");
        return;
    }
    const NavGeometry geometry = gatherSceneGeometry();
    NavSettings settings;
    settings.cellSize = static_cast<float>(state.range(1)) / 100.0f;
    int polygons = 0, tiles = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::build(geometry, settings);
        if (!mesh) {
            state.SkipWithError("no mesh");
            return;
        }
        polygons = mesh->polygonCount();
        tiles = mesh->tileCount();
        benchmark::DoNotOptimize(mesh.get());
    }
    state.SetLabel(kWorlds[state.range(0)]);
    state.counters["triangles"] = static_cast<double>(geometry.triangleCount());
    state.counters["tiles"] = tiles;
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuildWorld)
    ->Args({0, 50})
    ->Args({0, 100})
    ->Args({1, 50})
    ->Args({2, 50})
    ->Args({3, 50})
    ->Unit(benchmark::kMillisecond);

// From the "spawn" marker to the "destination" marker of the countryside world.
void BM_NavMeshPathAcrossWorld(benchmark::State& state) {
    Runtime rt;
    World* world = built(rt, 0);
    const Marker* from = world ? world->marker("spawn") : nullptr;
    const Marker* to = world ? world->marker("destination") : nullptr;
    auto mesh = NavMesh::build(gatherSceneGeometry(), NavSettings{});
    if (!from || !to || !mesh) {
        state.SkipWithError("no world, markers or mesh");
        return;
    }
    NavMeshPath path;
    for (auto _ : state) {
        mesh->calculatePath(from->position, to->position, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
    state.counters["complete"] = path.status == NavPathStatus::Complete ? 1 : 0;
    state.counters["metres"] = glm::distance(from->position, to->position);
}
BENCHMARK(BM_NavMeshPathAcrossWorld)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace br
