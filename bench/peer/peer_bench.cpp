// The scenes measured against the peer engine (bench/peer/godot holds the same scenes in its script
// language; `./tool bench peer` runs both sides and prints the ratios). Layouts follow one formula on
// both sides, see peer_layout.h. Each benchmark reports the figure compared, as a counter:
//   BM_peer_nodes/N    ns_per_node     a frame of N objects, each counting its frames, divided by N
//   BM_peer_boxes/N    us_per_step     1,000 steps of 1/60 s of N boxes dropped on N static boxes
//   BM_peer_raycast/N  us_per_ray      one downward ray over N colliders
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "peer_layout.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace br {
namespace {

struct FrameCounter : Component {
    int frames = 0;
    void update() override { ++frames; }
};

void BM_peer_nodes(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::create("node")->addComponent<FrameCounter>();
    rt.tick(1.0 / 60);
    for (auto _ : state) rt.tick(1.0 / 60);
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_peer_nodes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void addStaticBox(int i, int count) {
    GameObject* g = GameObject::create("static");
    g->transform().setPosition(peer::staticBoxPosition(i, count));
    g->addComponent<BoxCollider>()->setSize(glm::vec3(peer::kStaticSize));
}

void BM_peer_boxes(benchmark::State& state) {
    Log::setStderr(false);
    const int n = static_cast<int>(state.range(0));
    int awake = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Runtime rt;
            std::vector<Rigidbody*> bodies;
            for (int i = 0; i < n; ++i) {
                addStaticBox(i, n);
                GameObject* g = GameObject::create("dynamic");
                g->transform().setPosition(peer::droppedBoxPosition(i, n));
                g->addComponent<BoxCollider>()->setSize(glm::vec3(peer::kDroppedSize));
                bodies.push_back(g->addComponent<Rigidbody>());
            }
            PhysicsWorld& world = PhysicsWorld::get();
            world.flush();
            state.ResumeTiming();
            for (int s = 0; s < peer::kSteps; ++s) world.step(1.0f / 60.0f);
            state.PauseTiming();
            awake = 0;
            for (Rigidbody* b : bodies) awake += b->isSleeping() ? 0 : 1;
        }
        state.ResumeTiming();
    }
    state.counters["us_per_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * peer::kSteps * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["awake_at_end"] = awake;
}
BENCHMARK(BM_peer_boxes)->Arg(250)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_peer_raycast(benchmark::State& state) {
    Log::setStderr(false);
    Runtime rt;
    const int n = static_cast<int>(state.range(0));
    // The ground and n - 1 boxes on it.
    GameObject* ground = GameObject::create("ground");
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>()->setSize({peer::kGroundSize, 1.0f, peer::kGroundSize});
    for (int i = 0; i < n - 1; ++i) addStaticBox(i, n - 1);
    PhysicsWorld& world = PhysicsWorld::get();
    world.step(1.0f / 60.0f);
    const glm::vec3 from = peer::rayOrigin(n - 1);
    RaycastHit hit;
    bool hitSomething = false;
    for (auto _ : state) {
        hitSomething = world.raycast(from, {0.0f, -1.0f, 0.0f}, peer::kRayLength, hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["us_per_ray"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit_distance"] = hitSomething ? hit.distance : -1.0f;
}
BENCHMARK(BM_peer_raycast)->Arg(251)->Arg(2501)->Arg(25001)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace br
