/*
 * Assembles a drivable scene from scaled boxes: flat ground, a ramp and four loose crates, then a
 * player vehicle, a camera that follows it and one light. The boxes all come from block(), which
 * ties the drawn shape to the collider. The vehicle has to be built before the camera, which takes
 * it as its target.
 */
#include "scenes/test_level.h"

#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/vehicle_builder.h"

namespace br {
namespace {

/// A box drawn and collided at once: `size` is both the drawn scale and the collider.
GameObject* block(const std::string& name, glm::vec3 position, glm::vec3 size,
                  const std::shared_ptr<Material>& m, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = GameObject::create(name);
    g->transform().setPosition(position);
    g->transform().setEulerAngles(euler);
    g->transform().setLocalScale(size);
    g->addComponent<BoxCollider>();  // a unit box, scaled with the object
    g->addComponent<MeshRenderer>()->sharedMaterial = m;
    return g;
}

}  // namespace

void buildTestLevel(Scene& /*scene*/) {
    auto grass = std::make_shared<Material>("Ground", Color{0.30f, 0.45f, 0.22f, 1.0f});
    auto concrete = std::make_shared<Material>("Ramp", Color{0.6f, 0.6f, 0.58f, 1.0f});
    auto wood = std::make_shared<Material>("Crate", Color{0.55f, 0.38f, 0.2f, 1.0f});

    // The box is 1 high and centred at y = -0.5, so its top face lies at y = 0, the level the
    // crates stand on.
    block("Ground", {0.0f, -0.5f, 0.0f}, {400.0f, 1.0f, 400.0f}, grass);
    // A 15-degree ramp ahead of the truck, its low edge at the ground.
    block("Ramp", {0.0f, 0.9f, 40.0f}, {8.0f, 1.0f, 12.0f}, concrete, {-15.0f, 0.0f, 0.0f});
    // x runs -6, -2, 2, 6 for Box1 to Box4, and y = 0.5 is half a crate's height, so each starts
    // resting on the ground.
    for (int i = 0; i < 4; ++i) {
        GameObject* crate = block("Box" + std::to_string(i + 1),
                                  {-6.0f + 4.0f * static_cast<float>(i), 0.5f, 20.0f}, glm::vec3(1.0f), wood);
        crate->addComponent<Rigidbody>()->setMass(40.0f);
    }

    SimpleVehicleDesc truck;
    truck.playerInput = true;
    // The start height is worked out from `truck`, so its fields must be set before this line.
    GameObject* player = buildSimpleVehicle(truck, {0.0f, restingHeight(truck, 0.0f), 0.0f});
    player->setTag("Player1");

    GameObject* cam = GameObject::create("Main Camera");
    cam->addComponent<Camera>();
    cam->addComponent<CarCamera>()->target = player;

    GameObject* sun = GameObject::create("Sun");
    sun->transform().setEulerAngles({50.0f, -30.0f, 0.0f});
    sun->addComponent<Light>();
}

}  // namespace br
