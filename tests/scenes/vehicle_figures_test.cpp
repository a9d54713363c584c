// Every vehicle of content/vehicles.json driven headless on flat asphalt with the physical values its
// stats map to: the order of the stats shows in the figures, and each truck pulls, shifts, coasts and
// stops as a truck should.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/vehicles/vehicle_figures.h"
#include "scenes/vehicle_content.h"
#include "support/world.h"

namespace br {
namespace {

// Keeps each vehicle beside its own figures, so that sorting by a stat cannot separate the two.
struct Measured {
    VehicleEntry vehicle;
    VehicleFigures figures;
};

class VehicleFiguresTest : public test::World {
  protected:
    // Turns each vehicle's three stats into physical values and measures the result, in the order
    // of the list.
    std::vector<Measured> measureAll() {
        std::vector<Measured> out;
        for (const VehicleEntry& v : vehicleContent().vehicles)
            out.push_back(
                {v, measureVehicleFigures(vehiclePhysics(v.speed, v.handling, v.acceleration), 20.0f)});
        return out;
    }
};

TEST_F(VehicleFiguresTest, StatsOrderTheFiguresAndEveryTruckPullsShiftsCoastsAndStops) {
    std::vector<Measured> all = measureAll();
    ASSERT_GE(all.size(), 2u);
    for (const Measured& m : all) {
        SCOPED_TRACE(m.vehicle.name);
        const VehicleFigures& f = m.figures;
        ASSERT_GT(f.zeroTo30, 0.0f);
        ASSERT_GT(f.zeroTo60, f.zeroTo30);
        // Both stretches gain the same speed, so the second must take longer than the first. Times
        // of 4 and 10 pass, since 10 - 4 = 6 is more than 4, while 4 and 8 would not.
        EXPECT_GT(f.zeroTo60 - f.zeroTo30, f.zeroTo30) << "acceleration falls off with speed";
        EXPECT_GE(f.upshifts, 3) << "shifts up under full throttle";
        EXPECT_GE(f.coastTopGear, 4.0f) << "km/h per second off the throttle in top gear";
        EXPECT_LT(f.coastNeutral, f.coastTopGear);
        EXPECT_GT(f.brakingDistance, 30.0f);
        EXPECT_LT(f.brakingDistance, 60.0f);
    }
    // Takes a pointer to the stat's member, so one lambda serves both orders. It sorts a copy in
    // ascending order, and vehicles with equal stats keep their order from the list.
    auto byStat = [&](int VehicleEntry::*stat) {
        std::vector<Measured> sorted = all;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Measured& a, const Measured& b) {
            return a.vehicle.*stat < b.vehicle.*stat;
        });
        return sorted;
    };
    std::vector<Measured> acc = byStat(&VehicleEntry::acceleration);
    // Neighbours are compared only where the stat really rises, since equal stats promise no
    // order. With stats 50, 50 and 60 only the second and third vehicles are compared.
    for (size_t i = 1; i < acc.size(); ++i)
        if (acc[i].vehicle.acceleration > acc[i - 1].vehicle.acceleration) {
            EXPECT_LT(acc[i].figures.zeroTo60, acc[i - 1].figures.zeroTo60)
                << acc[i].vehicle.name << " against " << acc[i - 1].vehicle.name;
        }
    std::vector<Measured> speed = byStat(&VehicleEntry::speed);
    // The comparison turns round here: a higher speed stat must give a larger top speed, while a
    // higher acceleration stat gave a shorter time.
    for (size_t i = 1; i < speed.size(); ++i)
        if (speed[i].vehicle.speed > speed[i - 1].vehicle.speed) {
            EXPECT_GT(speed[i].figures.topSpeed, speed[i - 1].figures.topSpeed)
                << speed[i].vehicle.name << " against " << speed[i - 1].vehicle.name;
        }
}

}  // namespace
}  // namespace br
