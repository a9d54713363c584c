#include "platform/vehicles/vehicle_builder.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/center_of_mass.h"
#include "platform/vehicles/wheel_controller.h"

namespace br {

GameObject* buildSimpleVehicle(const SimpleVehicleSpec& spec, const glm::vec3& position, float yawDegrees) {
    GameObject* root = GameObject::create(spec.name);
    root->transform().setPosition(position);
    root->transform().setEulerAngles({0.0f, yawDegrees, 0.0f});
    auto* rb = root->addComponent<Rigidbody>();
    rb->setMass(spec.mass);
    rb->setDrag(0.01f);
    rb->setAngularDrag(0.5f);

    GameObject* coll = GameObject::create("COLL", root);
    coll->transform().setLocalPosition({0.0f, spec.bodyHeight, 0.0f});
    coll->addComponent<BoxCollider>()->setSize(spec.bodySize);

    auto* com = root->addComponent<CenterOfMass>();
    com->offset = spec.centerOfMass;

    struct Corner {
        const char* name;
        float x, z;
        bool front;
    };
    const Corner corners[] = {{"WheelFL", -1, spec.frontAxle, true},
                              {"WheelFR", 1, spec.frontAxle, true},
                              {"WheelRL", -1, spec.rearAxle, false},
                              {"WheelRR", 1, spec.rearAxle, false}};
    for (const Corner& c : corners) {
        GameObject* w = GameObject::create(c.name, root);
        w->transform().setLocalPosition({c.x * spec.halfTrack, spec.hardPointHeight, c.z});
        auto* wc = w->addComponent<WheelController>();
        wc->setRadius(spec.wheelRadius);
        wc->setSpringLength(spec.springLength);
        wc->setSpringMaxForce(spec.springMaxForce);
        wc->steer = c.front;
        wc->drive = spec.allWheelDrive || !c.front;
        wc->handbrake = !c.front;
        wc->wheel.resetSettings(*wc);
        GameObject* visual = GameObject::create(std::string(c.name) + "Visual", root);
        visual->transform().setLocalPosition(
            {c.x * spec.halfTrack, spec.hardPointHeight - spec.springLength, c.z});
        visual->transform().setLocalScale(glm::vec3(spec.wheelRadius));
        wc->setVisual(visual);
    }
    root->addComponent<CarController>();
    if (spec.playerInput) root->addComponent<CarInput>();
    return root;
}

float restingHeight(const SimpleVehicleSpec& spec, float groundY) {
    return groundY + spec.wheelRadius + 0.5f * spec.springLength - spec.hardPointHeight;
}

}  // namespace br
