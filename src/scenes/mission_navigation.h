#pragma once
// The way-finding of the mission scene: the level's navigation mesh, the route line and the pointer on
// every truck, the hitch, the engine note and the camera views, and in a trailer level the trailer
// standing at the pick-up. Built after the levels, whose task volumes it leads to.

#include <glm/glm.hpp>

#include "scenes/gameplay_scene_parts.h"

namespace br {

struct SimpleVehicleDesc;

/// A two-wheeled box trailer ("Trailer") whose origin is its coupling point, standing on its stand at
/// `hitch` (world metres, the height a truck of `model` carries its pin at) and facing `yaw` degrees
/// (its coupling end towards +Z when 0): a body on passive wheels, the connector ("JointConnector")
/// that couples it to a truck's pin, its hinge (disabled until then), the stand ("TrailerStand", put
/// away when it is coupled) and a marker on the ground where the pin goes ("CouplePoint"). Coupling
/// starts mission `missionId` towards `finishTarget`.
GameObject* buildTrailer(const SimpleVehicleDesc& model, glm::vec3 hitch, float yaw, GameObject* finishTarget,
                         int missionId);

namespace gameplay {

void buildNavigation(Build& b);

}  // namespace gameplay
}  // namespace br
