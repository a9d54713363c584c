#pragma once
// The vehicle models, as every scene shows them: the shape of each kind of vehicle built from a few
// primitives, with its wheels where the physics puts them, its paint, the garage's tyre, spoiler and decal
// variants, and the components that show the player's saved customization and wheel tuning. The stand of
// the selection screen, the levels and the races all build their vehicles here.

#include <cstddef>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/vehicles/vehicle_builder.h"
#include "scenes/garage_content.h"
#include "scenes/vehicle_content.h"

namespace br {

class GameObject;
class Material;

/// The load space of a model, in the vehicle's frame (metres): the floor's height, its front and back ends
/// along the length (front > back), half its width and the height of the walls round it.
struct VehicleBed {
    float floorY = 1.2f;
    float front = -0.6f, back = -2.4f;
    float halfWidth = 0.9f;
    float wall = 0.4f;
};

/// Where a scene's parts go on a model, in the vehicle's frame (metres): fitted to its own dimensions.
struct VehicleFit {
    VehicleBed bed;
    /// The solid part above the body collider (a cab): centre and size; zero size for none.
    glm::vec3 cabinCentre{0.0f}, cabinSize{0.0f};
    /// The drawn model, wheels included.
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    /// The hitch pin behind the tail, at the height a trailer's coupling stands for every model.
    glm::vec3 hitch{0.0f};
    /// The bonnet camera's mount: over the front of the cab, looking out over the bonnet.
    glm::vec3 bonnet{0.0f};

    /// Where `count` crates of edge `size` go in the bed (their centres): across, then along, then a layer
    /// up.
    std::vector<glm::vec3> cargoPlaces(int count, float size) const;
};

/// The fit of `vehicle`'s model.
VehicleFit vehicleFit(const VehicleEntry& vehicle);

/// The shape, wheel geometry and variants of `vehicle`'s model. Physical values (mass, springs, drive)
/// keep the builder's defaults; the wheels are hung so that the origin rests on the ground.
SimpleVehicleDesc vehicleModelDesc(const VehicleEntry& vehicle, const GarageContent& garage);

/// Builds the vehicle at `index` of the vehicle list (wrapping) with its origin at `position` on the
/// ground, turned `yawDegrees`: drivable (body, wheels, car controller, and the player's input when
/// `playerInput`) or a display model. It carries PlayerCustomization (saved paint and variants, shown
/// whenever it is enabled) and MechanicTuning (saved wheel tuning). The paint material is `paint` when
/// given, else a new one; the objects belong to the scene being built.
GameObject* buildVehicleModel(size_t index, const glm::vec3& position, float yawDegrees, bool drivable,
                              bool playerInput = false, std::shared_ptr<Material> paint = nullptr);

/// The garage's tyre, spoiler and decal variants fitted to a plain box body of `desc` (bodySize at
/// bodyHeight), for vehicles a scene shapes itself.
VehicleLook garageVariants(const SimpleVehicleDesc& desc, const GarageContent& garage);

/// Adds PlayerCustomization and MechanicTuning to a vehicle that buildSimpleVehicle made from `desc`, the
/// vehicle at `index` of the list: its variants (by their names), its paint (description.bodyMaterial, which
/// must be set for the saved paint to show) and its wheels.
void fitGarage(GameObject* root, size_t index, const SimpleVehicleDesc& desc);

/// Gives the windows of a model built from vehicleModelDesc their sheen.
void glazeWindows(GameObject* root);

/// The tuning key prefix of a vehicle ("Tuning" + playerID).
std::string tuningKey(const VehicleEntry& vehicle);

}  // namespace br
