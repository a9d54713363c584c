// One physics step of a driving level: the test level's truck pulling a trailer on a hinge, among 200
// static boxes and 30 trigger volumes. Goal: under 0.3 ms a step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/vehicle_builder.h"
#include "scenes/test_level.h"

namespace {

using namespace br;

void buildBenchLevel(Scene& scene) {
    buildTestLevel(scene);
    buildSimpleTrailer(findAnyByName("Truck"));  // objects being built are not active yet
    // 200 static boxes in a block off the truck's circle, 30 trigger gates on it.
    for (int i = 0; i < 200; ++i) {
        GameObject* box = GameObject::create("Static" + std::to_string(i));
        box->transform().setPosition(
            {80.0f + 4.0f * static_cast<float>(i % 20), 1.0f, -40.0f + 4.0f * static_cast<float>(i / 20)});
        box->addComponent<BoxCollider>()->setSize({2.0f, 2.0f, 2.0f});
    }
    for (int i = 0; i < 30; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / 30.0f;
        GameObject* gate = GameObject::create("Gate" + std::to_string(i));
        gate->transform().setPosition({-25.0f + 25.0f * std::cos(a), 2.0f, 25.0f * std::sin(a)});
        auto* c = gate->addComponent<BoxCollider>();
        c->setSize({4.0f, 4.0f, 4.0f});
        c->setTrigger(true);
    }
}

void BM_physics_step_level(benchmark::State& state) {
    Runtime rt;
    rt.scenes().addToBuild("Bench", buildBenchLevel);
    rt.scenes().loadScene("Bench");
    rt.finishPendingLoad();
    GameObject* truck = GameObject::find("Truck");
    auto* car = truck->getComponent<CarController>();
    truck->getComponent<CarInput>()->setEnabled(false);  // driven from here, not from the keyboard
    car->throttleInput = 0.4f;
    car->steerInput = -0.5f;  // round and round, through the gates
    for (int i = 0; i < 120; ++i) rt.tick(0.02);
    PhysicsWorld& world = PhysicsWorld::get();
    for (auto _ : state) world.step(0.02f);
    state.counters["speed_m_s"] = car->forwardSpeed();
    state.counters["hitched"] = GameObject::find("TruckTrailer")->getComponent<HingeJoint>()->holding();
}
BENCHMARK(BM_physics_step_level)->Unit(benchmark::kMicrosecond);

}  // namespace
