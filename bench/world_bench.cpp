// Cost of making a world's ground (heights, stamps and paint, collision shape, meshes) and of a physics
// step of a truck driving on it among thousands of static props.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/world/environment.h"
#include "platform/world/props.h"
#include "platform/world/terrain_builder.h"
#include "platform/world/terrain_collider.h"
#include "platform/world/terrain_mesh.h"
#include "platform/world/world.h"

namespace br {
namespace {

// Hills 512 m across with a road loop, a track, pads, a lake and a river.
WorldDesc benchDesc(int resolution, float treeDensity) {
    WorldDesc w;
    w.name = "bench";
    w.terrain = {7, 512.0f, resolution, 14.0f, 5, 160.0f, 0.0f, 25.0f, SurfaceKind::Grass};
    w.roads.push_back({"loop",
                       {{-150, -150}, {150, -150}, {170, 0}, {150, 150}, {-150, 150}, {-170, 0}},
                       9.0f,
                       SurfaceKind::Asphalt,
                       true,
                       6.0f,
                       false});
    w.roads.push_back({"track",
                       {{-150, -150}, {0, -40}, {40, 60}, {150, 150}},
                       5.0f,
                       SurfaceKind::Dirt,
                       false,
                       4.0f,
                       true});
    w.pads.push_back({"pad", {0.0f, -150.0f}, 14.0f, SurfaceKind::Gravel, std::nullopt});
    w.pads.push_back({"pad 2", {150.0f, 150.0f}, 12.0f, SurfaceKind::Dirt, std::nullopt});
    WaterDesc lake;
    lake.name = "lake";
    lake.center = {-60.0f, 40.0f};
    lake.radius = 30.0f;
    w.water.push_back(lake);
    WaterDesc river;
    river.name = "river";
    river.shape = WaterShape::River;
    river.points = {{-250.0f, -60.0f}, {-120.0f, -80.0f}, {0.0f, -100.0f}};
    river.width = 10.0f;
    w.water.push_back(river);
    if (treeDensity > 0.0f)
        w.propFields.push_back({PropKind::Tree, {0.0f, 0.0f}, {480.0f, 480.0f}, treeDensity, 3, 0.8f, 1.3f});
    w.markers.push_back({"spawn", {0.0f, -150.0f}, 0.0f, 90.0f, std::nullopt});
    return w;
}

// The ground of a 512 x 512 world: heights and stamps, the collision shape in the physics world, the
// chunk meshes.
void BM_BuildTerrain(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    const WorldDesc desc = benchDesc(static_cast<int>(state.range(0)), 0.0f);
    for (auto _ : state) {
        TerrainBuild t = buildTerrain(desc);
        GameObject* g = GameObject::create("Terrain");
        g->addComponent<TerrainCollider>()->setField(t.field);
        PhysicsWorld::get().flush();
        auto mesh = buildTerrainMesh(*t.field, environmentOf(desc.environment));
        benchmark::DoNotOptimize(mesh.get());
        state.PauseTiming();
        g->destroyNow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildTerrain)->Arg(512)->Unit(benchmark::kMillisecond);

// The ground of a world 1000 m across crossed by `n` straight roads, half running east-west and half
// north-south, so that every road crosses n / 2 others: what a road's meeting with those laid before costs.
void BM_BuildTerrainCrossingRoads(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    WorldDesc w;
    w.name = "crossings";
    w.terrain = {7, 1000.0f, 513, 14.0f, 5, 160.0f, 0.0f, 25.0f, SurfaceKind::Grass};
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        const float at =
            -450.0f + 900.0f * static_cast<float>(i / 2) / static_cast<float>(std::max(1, n / 2));
        const std::vector<glm::vec2> points = i % 2 ? std::vector<glm::vec2>{{at, -480.0f}, {at, 480.0f}}
                                                    : std::vector<glm::vec2>{{-480.0f, at}, {480.0f, at}};
        w.roads.push_back({"road " + std::to_string(i), points, 6.0f, SurfaceKind::Dirt, false, 4.0f, false});
    }
    for (auto _ : state) {
        TerrainBuild t = buildTerrain(w);
        benchmark::DoNotOptimize(t.field.get());
    }
}
BENCHMARK(BM_BuildTerrainCrossingRoads)->Arg(4)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

// One 20 ms physics step of a truck at full throttle on the terrain, with about 2,000 static trees.
void BM_PhysicsStepOnTerrain(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    GameObject* root =
        buildWorld(std::make_shared<const WorldDesc>(benchDesc(257, static_cast<float>(state.range(0)))));
    auto* world = root->getComponent<World>();
    int solid = 0;
    for (const PropInstance& p : world->props())
        if (!propShape(p.kind, EnvironmentKind::Countryside).decorative()) ++solid;
    const Marker* spawn = world->marker("spawn");
    SimpleVehicleDesc model;
    GameObject* truck = buildSimpleVehicle(
        model, spawn->position + glm::vec3(0.0f, restingHeight(model, 0.0f), 0.0f), spawn->yaw);
    rt.tick(1.0 / 60.0);
    auto* car = truck->getComponent<CarController>();
    car->throttleInput = 1.0f;
    PhysicsWorld& physics = PhysicsWorld::get();
    int steps = 0;
    for (auto _ : state) {
        physics.step(0.02f);
        // Back to the start now and then, so the truck stays on the ground among the props.
        if (++steps % 500 == 0) {
            state.PauseTiming();
            truck->transform().setPosition(spawn->position +
                                           glm::vec3(0.0f, restingHeight(model, 0.0f), 0.0f));
            state.ResumeTiming();
        }
    }
    state.counters["props"] = solid;
}
// Trees per 1000 m^2: none, and about 2,000 in all.
BENCHMARK(BM_PhysicsStepOnTerrain)->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace br
