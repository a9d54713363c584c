#pragma once
// A plain four-wheeled vehicle made of primitives: a box body collider named "COLL" on a Rigidbody, a
// drawn body ("Body"), four wheel controllers with their visual objects (each with a drawn "Tyre"), a
// centre-of-mass marker and a car controller (and, when asked, the player's car input). Levels, tests and
// benchmarks use it where no modelled vehicle exists.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/render/mesh_renderer.h"

namespace br {

class GameObject;
class Material;

/// One drawn shape of a vehicle model, placed relative to the vehicle's origin (metres, degrees).
struct VehiclePart {
    std::string name;
    Primitive shape = Primitive::Box;
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 euler{0.0f};
    /// Drawn with the body paint (recoloured by the paint shop); otherwise with `color`.
    bool painted = false;
    Color color{0.1f, 0.1f, 0.11f, 1.0f};
};

/// A tyre variant mounted on every wheel; sizes are fractions of the tyre radius, so tuning the radius
/// scales the whole wheel.
struct TyreLook {
    std::string name;
    /// Tyre width across the tread, in tyre radii.
    float width = 0.6f;
    /// Rim radius and colour.
    float rimRadius = 0.6f;
    Color rimColor{0.75f, 0.76f, 0.78f, 1.0f};
    /// Tread blocks around the tyre (0: a smooth road tyre) and how far they stand out, in tyre radii.
    int treadBlocks = 0;
    float treadDepth = 0.08f;
};

/// How a vehicle model looks: its body shapes and the variants a garage can switch. Variants are built
/// as inactive children named "<kind><index>" ("Tyre2" under each wheel visual, "Spoiler1" and "Decal0"
/// under the vehicle); the garage shows the chosen ones.
struct VehicleLook {
    std::vector<VehiclePart> parts;
    /// Empty: one plain tyre per wheel.
    std::vector<TyreLook> tyres;
    std::vector<std::vector<VehiclePart>> spoilers;
    std::vector<std::vector<VehiclePart>> decals;
};

struct SimpleVehicleDesc {
    std::string name = "Truck";
    float mass = 1800.0f;  // kilograms
    /// The vehicle's density in water, kg/m^3: its mass over the water that its body box pushes aside
    /// once the cab has flooded (tyres, frame, engine). Twice water's: in a ford it keeps half its weight
    /// on its wheels and drives on; in deep water it sinks to the bed.
    float waterDensity = 2000.0f;
    /// Body box: full size, and the height of its centre above the vehicle's origin (metres).
    glm::vec3 bodySize{2.2f, 1.4f, 5.2f};
    float bodyHeight = 1.1f;
    /// Wheel hard points: half the track, the axles' distance ahead of / behind the origin, and their
    /// height above the origin (metres).
    float halfTrack = 0.95f;
    float frontAxle = 1.7f;
    float rearAxle = -1.7f;
    float hardPointHeight = 0.45f;
    float wheelRadius = 0.5f;
    float springLength = 0.35f;
    float springMaxForce = 16000.0f;  // newtons at full compression, per wheel
    /// Centre of mass relative to the origin.
    glm::vec3 centerOfMass{0.0f, 0.4f, 0.0f};
    bool allWheelDrive = false;  // otherwise the rear wheels drive
    /// Adds the car input (keyboard, gamepad, on-screen controls), the flip/stuck reset and the gamepad
    /// rumble on impacts for the player's vehicle.
    bool playerInput = false;
    /// The painted body's material (shared, so a paint shop can recolour it); null: a new one in this
    /// colour.
    std::shared_ptr<Material> bodyMaterial;
    Color bodyColor{0.8f, 0.25f, 0.1f, 1.0f};
    /// The drawn model; without parts the body is one painted box of bodySize.
    VehicleLook look;
    /// False: a display model (a stand, a garage): no body, colliders or car controller, only the shapes
    /// and disabled wheel controllers that hold the wheel settings.
    bool drivable = true;
};

/// Builds the vehicle at `position` (its origin; the wheels hang below the hard points), turned `yaw`
/// degrees about the vertical. The objects belong to the scene being built or the active scene.
GameObject* buildSimpleVehicle(const SimpleVehicleDesc& model, const glm::vec3& position,
                               float yawDegrees = 0.0f);

/// A two-wheeled trailer (800 kg, body collider "COLL", passive wheels) hitched by a hinge about the
/// vertical to the rear of a vehicle made by buildSimpleVehicle with `model`, standing in line behind it.
GameObject* buildSimpleTrailer(GameObject* vehicle, const SimpleVehicleDesc& model = {});

/// Where to put a vehicle's origin so that its wheels rest on ground at height `groundY`, springs half in.
float restingHeight(const SimpleVehicleDesc& model, float groundY);

}  // namespace br
