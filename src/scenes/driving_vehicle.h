#pragma once
// The one place a vehicle that drives is put together: the model of its entry in content/vehicles.json,
// its physics from its stats, the player's saved customization, and the parts a scene asks for (the
// drivetrain drawn, the bed walls, the hitch, the engine note), each fitted to that model's own
// dimensions. Missions, free drive, races (the player and every opponent) and the driving figures all
// build their vehicles here, so what the figures measure is what the player drives.

#include <cstddef>
#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "platform/vehicles/vehicle_builder.h"
#include "scenes/vehicle_models.h"

namespace br {

class CarController;
class CarSoundSystem;
class GameObject;
class Material;
struct VehicleEntry;

/// What a scene asks to be fitted besides the model, its physics and its customization.
struct VehicleParts {
    /// The player's input, the flip/stuck reset and the gamepad rumble.
    bool playerInput = false;
    /// Springs, axle and drive shaft drawn following the wheels, the bonnet mount ("CAR_BONNET") and the
    /// impact damage from hits on the body ("COLL").
    bool drivetrain = true;
    /// Solid walls round the model's bed, so a load rides in it.
    bool cargoBed = false;
    /// The hitch pin behind the model's tail ("HitchPin").
    bool hitch = false;
    /// The engine note (an "EngineSound" child driven by a CarSoundSystem).
    bool engineSound = false;
    /// Dust, spray, splashes and tyre marks from the wheels (GroundEffects).
    bool groundEffects = true;
    /// The garage's saved paint, tyres, spoilers, decals and wheel tuning (a player's vehicle).
    bool customization = true;
    /// The body paint; null: the vehicle's own colour.
    std::shared_ptr<Material> paint;
    /// The vehicle of the list whose stats drive it; empty: its own.
    std::optional<size_t> statsOf;
};

struct AssembledVehicle {
    GameObject* root = nullptr;
    CarController* car = nullptr;
    /// What the model was built from, and where its parts went.
    SimpleVehicleDesc desc;
    VehicleFit fit;
    /// The engine note's drive, when asked for.
    CarSoundSystem* sound = nullptr;
};

/// Builds vehicle `index` of the list (wrapping) standing with its wheels on the ground at `ground`,
/// turned `yawDegrees`. The objects belong to the scene being built (or the active one).
AssembledVehicle assembleVehicle(size_t index, const glm::vec3& ground, float yawDegrees,
                                 const VehicleParts& parts = {});

/// Sets the physical values of `car` from the vehicle's stats (0..100) through the table of
/// platform/vehicles/vehicle_tuning.h. Out-of-range stats are clamped.
void applyVehicleStats(CarController& car, const VehicleEntry& vehicle);

}  // namespace br
