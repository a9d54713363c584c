#include "platform/vehicles/vehicle_builder.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/car_reset.h"
#include "platform/vehicles/center_of_mass.h"
#include "platform/vehicles/impact_rumble.h"
#include "platform/vehicles/wheel_controller.h"

namespace br {

GameObject* buildSimpleVehicle(const SimpleVehicleSpec& model, const glm::vec3& position, float yawDegrees) {
    GameObject* root = GameObject::create(model.name);
    root->transform().setPosition(position);
    root->transform().setEulerAngles({0.0f, yawDegrees, 0.0f});
    auto* rb = root->addComponent<Rigidbody>();
    rb->setMass(model.mass);
    rb->setDrag(0.01f);
    rb->setAngularDrag(0.5f);

    GameObject* coll = GameObject::create("COLL", root);
    coll->transform().setLocalPosition({0.0f, model.bodyHeight, 0.0f});
    coll->addComponent<BoxCollider>()->setSize(model.bodySize);
    GameObject* body = GameObject::create("Body", root);
    body->transform().setLocalPosition({0.0f, model.bodyHeight, 0.0f});
    body->transform().setLocalScale(model.bodySize);
    auto* paint = body->addComponent<MeshRenderer>();
    paint->sharedMaterial =
        model.bodyMaterial ? model.bodyMaterial : std::make_shared<Material>("Body", model.bodyColor);
    auto rubber = std::make_shared<Material>("Tyre", Color{0.08f, 0.08f, 0.08f, 1.0f});

    auto* com = root->addComponent<CenterOfMass>();
    com->offset = model.centerOfMass;

    struct Corner {
        const char* name;
        float x, z;
        bool front;
    };
    const Corner corners[] = {{"WheelFL", -1, model.frontAxle, true},
                              {"WheelFR", 1, model.frontAxle, true},
                              {"WheelRL", -1, model.rearAxle, false},
                              {"WheelRR", 1, model.rearAxle, false}};
    for (const Corner& c : corners) {
        GameObject* w = GameObject::create(c.name, root);
        w->transform().setLocalPosition({c.x * model.halfTrack, model.hardPointHeight, c.z});
        auto* wc = w->addComponent<WheelController>();
        wc->setRadius(model.wheelRadius);
        wc->setSpringLength(model.springLength);
        wc->setSpringMaxForce(model.springMaxForce);
        wc->steer = c.front;
        wc->drive = model.allWheelDrive || !c.front;
        wc->handbrake = !c.front;
        wc->wheel.resetSettings(*wc);
        GameObject* visual = GameObject::create(std::string(c.name) + "Visual", root);
        visual->transform().setLocalPosition(
            {c.x * model.halfTrack, model.hardPointHeight - model.springLength, c.z});
        visual->transform().setLocalScale(glm::vec3(model.wheelRadius));
        wc->setVisual(visual);
        // The unit cylinder stands along Y: lie it along the axle, two radii across (the visual's scale is
        // the tyre radius).
        GameObject* tyre = GameObject::create("Tyre", visual);
        tyre->transform().setLocalEulerAngles({0.0f, 0.0f, 90.0f});
        tyre->transform().setLocalScale({2.0f, 0.6f, 2.0f});
        auto* mesh = tyre->addComponent<MeshRenderer>();
        mesh->primitive = Primitive::Cylinder;
        mesh->sharedMaterial = rubber;
    }
    root->addComponent<CarController>();
    if (model.playerInput) {
        root->addComponent<CarInput>();
        root->addComponent<CarReset>();  // the player's truck is put back on its wheels
        root->addComponent<ImpactRumble>();
    }
    return root;
}

GameObject* buildSimpleTrailer(GameObject* vehicle, const SimpleVehicleSpec& model) {
    const glm::vec3 hitchLocal{0.0f, model.hardPointHeight + 0.15f, -0.5f * model.bodySize.z - 0.3f};
    constexpr float kReach = 3.5f;  // from the trailer's origin forward to the hitch
    glm::vec3 hitch = vehicle->transform().transformPoint(hitchLocal);
    GameObject* trailer = GameObject::create(model.name + "Trailer");
    trailer->transform().setPosition(hitch - vehicle->transform().forward() * kReach -
                                     glm::vec3(0, hitchLocal.y, 0));
    trailer->transform().setRotation(vehicle->transform().rotation());
    auto* rb = trailer->addComponent<Rigidbody>();
    rb->setMass(800.0f);
    rb->setAngularDrag(0.5f);
    GameObject* coll = GameObject::create("COLL", trailer);
    coll->transform().setLocalPosition({0.0f, model.bodyHeight, 0.0f});
    coll->addComponent<BoxCollider>()->setSize({model.bodySize.x, model.bodySize.y, 6.0f});
    for (float x : {-model.halfTrack, model.halfTrack}) {
        GameObject* w = GameObject::create(x < 0 ? "WheelL" : "WheelR", trailer);
        w->transform().setLocalPosition({x, model.hardPointHeight, -2.0f});
        auto* wc = w->addComponent<WheelController>();
        wc->setRadius(model.wheelRadius);
        wc->setSpringLength(model.springLength);
        wc->setSpringMaxForce(model.springMaxForce * 0.6f);
    }
    // Passive wheels: a controller that is disabled takes no input and lets them roll.
    trailer->addComponent<CarController>()->setEnabled(false);
    auto* hinge = trailer->addComponent<HingeJoint>();
    hinge->setAnchor({0.0f, hitchLocal.y, kReach});
    hinge->setAxis({0.0f, 1.0f, 0.0f});
    hinge->setConnectedBody(vehicle->getComponent<Rigidbody>());
    return trailer;
}

float restingHeight(const SimpleVehicleSpec& model, float groundY) {
    return groundY + model.wheelRadius + 0.5f * model.springLength - model.hardPointHeight;
}

}  // namespace br
