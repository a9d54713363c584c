// Driving figures of every vehicle of content/vehicles.json as the game assembles it (model, stats,
// customization), on a flat strip of each surface (the README's tables): 0-30 and 0-60 km/h, top speed,
// coast-down from 80 km/h in top gear and in neutral, 100-0 km/h braking. One measured run each; the time
// reported is what the measurement took, the figures are counters.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/runtime.h"
#include "platform/vehicles/vehicle_figures.h"
#include "scenes/driving_vehicle.h"
#include "scenes/vehicle_content.h"

namespace {

using namespace br;

constexpr SurfaceKind kSurfaces[] = {SurfaceKind::Asphalt, SurfaceKind::Dirt, SurfaceKind::Gravel,
                                     SurfaceKind::Grass,   SurfaceKind::Mud,  SurfaceKind::Sand,
                                     SurfaceKind::Snow,    SurfaceKind::Ice};

void BM_vehicle_figures(benchmark::State& state) {
    const size_t index = static_cast<size_t>(state.range(0));
    const SurfaceKind surface = kSurfaces[state.range(2) % 8];
    std::string name;
    {
        Runtime rt;  // the content loader needs a runtime to hold the list
        const auto& list = vehicleContent().vehicles;
        if (index >= list.size()) {
            state.SkipWithError("no such vehicle");
            return;
        }
        name = list[index].name;
    }
    state.SetLabel(name + " on " + std::string(surfaceOf(surface).name));
    VehicleFigures f;
    for (auto _ : state)
        f = measureVehicleFigures(
            [&](const glm::vec3& ground) { return assembleVehicle(index, ground, 0.0f).car; },
            static_cast<float>(state.range(1)), surface);
    state.counters["0_30_s"] = f.zeroTo30;
    state.counters["0_60_s"] = f.zeroTo60;
    state.counters["30_60_s"] = f.zeroTo60 > 0.0f ? f.zeroTo60 - f.zeroTo30 : -1.0f;
    state.counters["top_kmh"] = f.topSpeed;
    state.counters["coast_kmh_s"] = f.coastTopGear;
    state.counters["neutral_kmh_s"] = f.coastNeutral;
    state.counters["brake_100_m"] = f.brakingDistance;
    state.counters["left_strip"] = f.leftTheStrip ? 1.0 : 0.0;
}
// The 60 s runs on asphalt give the top speeds; the 20 s runs on every surface the rest.
BENCHMARK(BM_vehicle_figures)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {60}, {0}})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {20}, benchmark::CreateDenseRange(0, 7, 1)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
