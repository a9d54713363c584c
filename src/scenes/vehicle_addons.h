#pragma once
// Fits a vehicle made by buildSimpleVehicle with the add-ons a player's truck carries: a spring on each
// wheel and a rear axle with its differential that follow the suspension, a drive shaft from the
// gearbox to the axle, the bonnet mount ("CAR_BONNET") and the impact damage from hits on its body.

namespace br {

class GameObject;

/// Adds the parts to `vehicle` (its wheels "WheelFL" ... "WheelRR" and their visuals must exist).
void fitVehicleAddons(GameObject* vehicle);

}  // namespace br
