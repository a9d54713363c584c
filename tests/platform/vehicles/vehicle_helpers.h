#pragma once
// A flat test ground and a truck standing on it, for the vehicle tests.

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/wheel_controller.h"

namespace br::test {

inline GameObject* flatGround() {
    GameObject* g = GameObject::create("ground");
    g->transform().setPosition({0.0f, -0.5f, 0.0f});
    g->addComponent<BoxCollider>()->setSize({600.0f, 1.0f, 600.0f});
    return g;
}

/// The truck on the ground at the origin, facing +Z.
inline CarController* standingTruck(const SimpleVehicleDesc& model = {}) {
    GameObject* truck = buildSimpleVehicle(model, {0.0f, restingHeight(model, 0.0f), 0.0f});
    return truck->getComponent<CarController>();
}

}  // namespace br::test
