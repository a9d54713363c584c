// The runtime at the scale of full levels: loading and unloading a scene of 25,000 colliders (goals: load
// 50 ms, unload 30 ms; at 1,000 and 100,000 too, whose times must grow no faster than the count), and a
// race-sized frame: six vehicles each casting four sensor rays a frame, 2,500 static props and 200 loose
// crates (goal: physics plus queries within 1 ms a frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"

namespace br {
namespace {

constexpr int kLevelColliders = 25000;

void buildProps(int count, float spacing) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        GameObject* g = GameObject::create("prop");
        g->transform().setPosition({spacing * static_cast<float>(i % side - side / 2), 1.0f,
                                    spacing * static_cast<float>(i / side)});
        g->addComponent<BoxCollider>()->setSize({1.0f, 2.0f, 1.0f});
    }
}

void registerLevel(Runtime& rt, int count) {
    rt.scenes().addToBuild("Empty", nullptr);
    rt.scenes().addToBuild("Props", [count](Scene&) { buildProps(count, 3.0f); });
}

// What a frame's end and the next frame's start do with a load: the old scene's objects destroyed, the
// new one's built, awakened and enabled, the physics world holding them all (as its first step would
// take them in), and their starts run (a frame of no time steps nothing). Without that frame the list of
// components waiting to start would keep every load's, which no game does.
void carryOutLoad(Runtime& rt, const char* scene) {
    rt.scenes().loadScene(scene);
    rt.finishPendingLoad();
    PhysicsWorld::get().flush();
    rt.tick(0.0);
}

void loadProps(Runtime& rt) { carryOutLoad(rt, "Props"); }

void unloadProps(Runtime& rt) { carryOutLoad(rt, "Empty"); }

void BM_scale_load_colliders(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    registerLevel(rt, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        loadProps(rt);
        state.PauseTiming();
        unloadProps(rt);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_scale_load_colliders)
    ->Arg(1000)
    ->Arg(kLevelColliders)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_scale_unload_colliders(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    registerLevel(rt, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        loadProps(rt);
        state.ResumeTiming();
        unloadProps(rt);
    }
}
BENCHMARK(BM_scale_unload_colliders)
    ->Arg(1000)
    ->Arg(kLevelColliders)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

/// Four rays ahead of a vehicle every frame, as an AI driver's sensors.
struct SensorRays : Component {
    int hits = 0;
    void update() override {
        const Transform& t = transform();
        for (int i = 0; i < 4; ++i) {
            float a = glm::radians(-30.0f + 20.0f * static_cast<float>(i));
            glm::vec3 dir = t.rotation() * glm::vec3(std::sin(a), 0.0f, std::cos(a));
            RaycastHit hit;
            if (raycast(t.position() + glm::vec3(0.0f, 0.5f, 0.0f), dir, 40.0f, hit)) ++hits;
        }
    }
};

void buildRace(Scene&) {
    GameObject* ground = GameObject::create("ground");
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>()->setSize({2000.0f, 1.0f, 2000.0f});
    buildProps(2500, 6.0f);  // from z = 0 on, in a block 300 m wide
    SimpleVehicleDesc model;
    model.playerInput = false;  // driven from the benchmark
    // Six vehicles on circles of their own, 30 m short of the props, their rays reaching into them.
    for (int i = 0; i < 6; ++i) {
        GameObject* car = buildSimpleVehicle(
            model, {-75.0f + 30.0f * static_cast<float>(i), restingHeight(model, 0.0f), -30.0f});
        car->addComponent<SensorRays>();
    }
    // Crates in two layers behind them, falling asleep where they land.
    for (int i = 0; i < 200; ++i) {
        GameObject* crate = GameObject::create("crate");
        crate->transform().setPosition({-60.0f + 3.0f * static_cast<float>(i % 40),
                                        0.5f + 1.1f * static_cast<float>(i / 40 % 2),
                                        -90.0f + 3.0f * static_cast<float>(i / 80)});
        crate->addComponent<BoxCollider>();
        crate->addComponent<Rigidbody>()->setMass(20.0f);
    }
}

void BM_scale_race_frame(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    rt.scenes().addToBuild("Race", buildRace);
    rt.scenes().loadScene("Race");
    rt.finishPendingLoad();
    std::vector<CarController*> cars;
    for (auto& root : rt.scenes().activeScene().roots())
        if (auto* car = root->getComponent<CarController>()) cars.push_back(car);
    for (CarController* car : cars) {
        car->throttleInput = 0.3f;
        car->steerInput = 0.6f;
    }
    for (int i = 0; i < 60; ++i) rt.tick(1.0 / 60);
    for (auto _ : state) rt.tick(1.0 / 60);
    state.counters["vehicles"] = static_cast<double>(cars.size());
    state.counters["speed_m_s"] = cars.empty() ? 0.0 : cars.front()->forwardSpeed();
}
BENCHMARK(BM_scale_race_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace br
