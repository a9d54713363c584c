#pragma once
// Fits a vehicle made by buildSimpleVehicle with the add-ons a player's truck carries: a spring on each
// wheel and a rear axle with its differential that follow the suspension, a drive shaft from the
// gearbox to the axle, the bonnet mount ("CAR_BONNET") and the impact damage from hits on its body; the
// hitch for a trailer, the engine note and the camera views of the driving scenes.

#include <glm/glm.hpp>

#include "platform/vehicles/engine_sound.h"
#include "scenes/ui_helpers.h"
#include "scenes/vehicle_content.h"

namespace br {

class CarController;
class CarSoundSystem;
class GameObject;
class LineRenderer;
struct SimpleVehicleDesc;

/// Adds the parts to `vehicle` (its wheels "WheelFL" ... "WheelRR" and their visuals must exist).
void fitVehicleAddons(GameObject* vehicle);

/// The hitch at `at` in the vehicle's space, behind its rear bumper: a pin ("HitchPin", a trigger that
/// couples a trailer's connector) and its visible parts ("PINGroup", hidden in the garage by PIN).
void fitHitch(GameObject* vehicle, const glm::vec3& at);
/// Where the hitch of a plain vehicle built with `model` goes, in the vehicle's space (metres); a modelled
/// vehicle's is in its VehicleFit.
glm::vec3 hitchPoint(const SimpleVehicleDesc& model);

/// The engine voice of a model: its cylinders, roughness and tone (the bigger the truck, the lower).
EngineVoice engineVoiceFor(VehicleModel model);

/// Gives `engine` the voice of `model`, drives it from `car` and places it in space, and adds the
/// ground and body sound (VehicleSound) to the car's object; `followed` as for fitEngineSound.
void voiceVehicle(EngineSound& engine, CarController& car, VehicleModel model, bool followed);

/// The sound of `vehicle`: the engine (an EngineSound with the model's voice on its own child
/// "EngineSound", so the garage can switch it off alone, driven by a CarSoundSystem on the vehicle from
/// its car controller) and the ground and body (a VehicleSound on the vehicle: tyres, skids, landings,
/// hits, water; the wind too for the vehicle the camera follows, `followed`). Both are placed in space,
/// so opponents are heard where they are. Null without a car controller.
CarSoundSystem* fitEngineSound(GameObject* vehicle, VehicleModel model = VehicleModel::Pickup,
                               bool followed = true);

/// The arrow that floats over a vehicle's cab ("pointer", a child of `holder`, which rides on the vehicle),
/// pointing along its forward axis: whoever guides the player turns it towards the goal.
GameObject* fitPointer(GameObject* holder);
/// The route line's ribbon (blue, lying on the ground) on `holder`, with no points yet.
LineRenderer* fitRouteLine(GameObject* holder);

/// The camera views of a driving scene, switched by a "CamSelectButton" under `buttonParent` (and kept
/// under "CAM"): `follow` (the scene's own chasing camera), the bonnet view ("BonnetCamera", mounted
/// on the driven vehicle's "CAR_BONNET") and a high view from further back ("HighCamera"). Build it
/// after the vehicles so that the bonnet is there when its view starts.
void buildCameraViews(GameObject* follow, GameObject* buttonParent,
                      const ui::Place& buttonPlace = ui::at({1.0f, 1.0f}, {-80.0f, -110.0f},
                                                            {120.0f, 56.0f}));

}  // namespace br
