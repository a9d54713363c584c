// Driving figures of every vehicle of content/vehicles.json on flat asphalt (the README's table): 0-30
// and 0-60 km/h, top speed, coast-down from 80 km/h in top gear and in neutral, 100-0 km/h braking.
// One measured run each; the time reported is what the measurement took, the figures are counters.
#include <benchmark/benchmark.h>

#include "platform/core/runtime.h"
#include "platform/vehicles/vehicle_figures.h"
#include "scenes/vehicle_content.h"

namespace {

using namespace br;

void BM_vehicle_figures(benchmark::State& state) {
    VehicleEntry v;
    {
        Runtime rt;  // the content loader needs a runtime to hold the list
        const auto& list = vehicleContent().vehicles;
        if (static_cast<size_t>(state.range(0)) >= list.size()) {
            state.SkipWithError("no such vehicle");
            return;
        }
        v = list[static_cast<size_t>(state.range(0))];
    }
    state.SetLabel(v.name);
    VehicleFigures f;
    for (auto _ : state)
        f = measureVehicleFigures(vehiclePhysics(v.speed, v.handling, v.acceleration),
                                  static_cast<float>(state.range(1)));
    state.counters["0_30_s"] = f.zeroTo30;
    state.counters["0_60_s"] = f.zeroTo60;
    state.counters["top_kmh"] = f.topSpeed;
    state.counters["coast_kmh_s"] = f.coastTopGear;
    state.counters["neutral_kmh_s"] = f.coastNeutral;
    state.counters["brake_100_m"] = f.brakingDistance;
}
BENCHMARK(BM_vehicle_figures)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {20, 60}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
