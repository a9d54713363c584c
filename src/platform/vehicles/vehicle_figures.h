#pragma once
// Driving figures of a vehicle on a flat strip of one surface (dry asphalt unless asked), measured by
// driving it headless in a runtime of its own, steering to hold it straight on the strip's middle line as
// a test driver does: what a designer tunes by (the README's table) and what the tests hold the drivetrain
// to. Speeds are over the ground along the strip.

#include <functional>
#include <glm/glm.hpp>

#include "platform/physics/surface.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/vehicle_tuning.h"

namespace br {

struct VehicleFigures {
    /// Seconds from rest at full throttle to 30 and to 60 km/h (negative: not reached).
    float zeroTo30 = -1.0f;
    float zeroTo60 = -1.0f;
    /// Highest speed within the run, km/h, and the gear changes on the way.
    float topSpeed = 0.0f;
    int upshifts = 0;
    /// Slowing from 80 km/h off the throttle over the first second, km/h per second: in top gear and in
    /// neutral.
    float coastTopGear = 0.0f;
    float coastNeutral = 0.0f;
    /// Metres from 100 km/h to a stop with the brake pedal held down (no ABS).
    float brakingDistance = 0.0f;
    /// A run ended early: the vehicle left the strip or turned over despite the steering.
    bool leftTheStrip = false;
};

class CarController;

/// Builds the vehicle to measure with its wheels on the ground at `ground`, facing +Z, in the runtime
/// the measurement made; returns its car controller.
using FiguresVehicle = std::function<CarController*(const glm::vec3& ground)>;

/// Measures the figures of the vehicle `build` makes, on `surface`; the full-throttle run lasts
/// `runSeconds` of game time (the top speed needs 40 or more; 0-60 needs about 15).
VehicleFigures measureVehicleFigures(const FiguresVehicle& build, float runSeconds,
                                     SurfaceKind surface = SurfaceKind::Asphalt);

/// The same for the plain vehicle `model` tuned with `physics`.
VehicleFigures measureVehicleFigures(const VehiclePhysics& physics, float runSeconds,
                                     const SimpleVehicleDesc& model = {});

}  // namespace br
