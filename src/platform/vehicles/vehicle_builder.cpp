/*
 * Assembles vehicles and trailers from game objects, primitive shapes and components.
 * buildSimpleVehicle places the root, gives it a body and collider, then adds the drawn shapes and
 * four wheels, and puts the car controller on last. buildSimpleTrailer takes the same description
 * to find the hitch and size a second body behind the vehicle. Both work in the vehicle's local
 * space, and restingHeight turns those local heights into a world height for the origin.
 */
#include "platform/vehicles/vehicle_builder.h"

#include <cmath>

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
#include "platform/world/water.h"

namespace br {

namespace {

// Position, scale and angles are local, so under a scaled parent such as a wheel visual they are
// multiplied by its scale. The material is shared, so a later change to it shows on every shape
// that was given it.
GameObject* drawn(const std::string& name, GameObject* parent, Primitive shape,
                  const std::shared_ptr<Material>& material, glm::vec3 position, glm::vec3 scale,
                  glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = GameObject::create(name, parent);
    g->transform().setLocalPosition(position);
    g->transform().setLocalScale(scale);
    g->transform().setLocalEulerAngles(euler);
    auto* mesh = g->addComponent<MeshRenderer>();
    mesh->primitive = shape;
    mesh->sharedMaterial = material;
    return g;
}

void addParts(GameObject* parent, const std::vector<VehiclePart>& parts,
              const std::shared_ptr<Material>& paint) {
    // Painted parts share one material and change colour together; an unpainted part gets a
    // material of its own.
    for (const VehiclePart& p : parts)
        drawn(p.name, parent, p.shape, p.painted ? paint : std::make_shared<Material>(p.name, p.color),
              p.position, p.scale, p.euler);
}

// Variants hang under one holder each and start hidden: the garage shows the chosen one.
void addVariants(GameObject* root, const char* kind, const std::vector<std::vector<VehiclePart>>& variants,
                 const std::shared_ptr<Material>& paint) {
    for (size_t i = 0; i < variants.size(); ++i) {
        GameObject* holder = GameObject::create(kind + std::to_string(i), root);
        addParts(holder, variants[i], paint);
        // Only the holder is switched off. Its parts keep their own active flags, so activating
        // the holder shows the whole variant.
        holder->setActive(false);
    }
}

// One tyre variant under a wheel visual whose scale is the tyre radius: a unit here is one radius. The unit
// cylinder stands along Y, so it is laid along the axle (X).
void addTyre(GameObject* visual, const std::string& name, const TyreLook& t,
             const std::shared_ptr<Material>& rubber) {
    GameObject* holder = GameObject::create(name, visual);
    const glm::vec3 axle{0.0f, 0.0f, 90.0f};
    // The scale is a diameter, hence 2 for a tyre of radius 1. Under a 0.5 m wheel visual this
    // becomes 1 m across, and a width of 0.6 becomes 0.3 m.
    drawn("Tyre", holder, Primitive::Cylinder, rubber, glm::vec3(0.0f), {2.0f, t.width, 2.0f}, axle);
    auto rim = std::make_shared<Material>("Rim", t.rimColor);
    const float r = 2.0f * t.rimRadius;
    // The rim is slightly wider than the tyre and the hub wider again, so their end faces stand
    // proud instead of lying in the same plane and flickering.
    drawn("Rim", holder, Primitive::Cylinder, rim, glm::vec3(0.0f), {r, t.width + 0.04f, r}, axle);
    drawn("Hub", holder, Primitive::Cylinder, rubber, glm::vec3(0.0f), {0.3f, t.width + 0.08f, 0.3f}, axle);
    // With no tread blocks the loop is skipped, so the division by their number is never reached
    // with zero.
    for (int i = 0; i < t.treadBlocks; ++i) {
        const float a = 360.0f * static_cast<float>(i) / static_cast<float>(t.treadBlocks);
        const float rad = glm::radians(a);
        // The block is centred on the tyre's surface and is twice treadDepth high, so half is sunk
        // in and treadDepth stands out. The turn about X matches the position: of 8 blocks, number
        // 2 sits at 90 degrees, at y = 0 and z = 1, with its height pointing outwards.
        drawn("Tread", holder, Primitive::Box, rubber, {0.0f, std::cos(rad) * 1.0f, std::sin(rad) * 1.0f},
              {t.width * 0.95f, t.treadDepth * 2.0f, 0.22f}, {a, 0.0f, 0.0f});
    }
}

}  // namespace

GameObject* buildSimpleVehicle(const SimpleVehicleDesc& model, const glm::vec3& position, float yawDegrees) {
    GameObject* root = GameObject::create(model.name);
    root->transform().setPosition(position);
    root->transform().setEulerAngles({0.0f, yawDegrees, 0.0f});
    // A display model gets no Rigidbody, so it stays where it is placed.
    if (model.drivable) {
        auto* rb = root->addComponent<Rigidbody>();
        rb->setMass(model.mass);
        rb->setDrag(0.01f);
        rb->setAngularDrag(0.5f);
        GameObject* coll = GameObject::create("COLL", root);
        coll->transform().setLocalPosition({0.0f, model.bodyHeight, 0.0f});
        coll->addComponent<BoxCollider>()->setSize(model.bodySize);
        // Buoyancy takes a share of the box because the box is much larger than the volume the
        // density implies: by default 1800 kg at 2000 kg/m^3 is 0.9 m^3, against about 16 m^3 for
        // the box.
        root->addComponent<Buoyancy>()->displacement = Buoyancy::shareFor(
            model.mass, model.bodySize.x * model.bodySize.y * model.bodySize.z, model.waterDensity);
    }
    // A supplied material is used directly, so vehicles built with the same one are recoloured
    // together.
    auto paint =
        model.bodyMaterial ? model.bodyMaterial : std::make_shared<Material>("Body", model.bodyColor);
    // This choice affects only the drawing; the collider keeps the size of bodySize even when the
    // look has its own parts.
    if (model.look.parts.empty()) {
        drawn("Body", root, Primitive::Box, paint, {0.0f, model.bodyHeight, 0.0f}, model.bodySize);
    } else {
        GameObject* body = GameObject::create("Body", root);
        addParts(body, model.look.parts, paint);
    }
    addVariants(root, "Spoiler", model.look.spoilers, paint);
    addVariants(root, "Decal", model.look.decals, paint);
    auto rubber = std::make_shared<Material>("Tyre", Color{0.08f, 0.08f, 0.08f, 1.0f});

    if (model.drivable) root->addComponent<CenterOfMass>()->offset = model.centerOfMass;

    // x is only the side, -1 or 1, and is multiplied by halfTrack below; z is already the axle's
    // distance in metres.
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
        // The rear wheels drive in either case; allWheelDrive adds the front pair.
        wc->drive = model.allWheelDrive || !c.front;
        wc->handbrake = !c.front;
        // Must follow setRadius: the record copies the radius and derives its inertia from it, and
        // until now it holds what the wheel's constructor copied from the default radius.
        wc->wheel.resetSettings(*wc);
        // A display model keeps the wheel settings (for tuning) but nothing drives them.
        if (!model.drivable) wc->setEnabled(false);
        GameObject* visual = GameObject::create(std::string(c.name) + "Visual", root);
        // A display model shows its wheels where a resting vehicle has them: springs half in.
        const float hang = model.drivable ? model.springLength : 0.5f * model.springLength;
        // With the default sizes the visual's centre is 0.10 m above the origin on a drivable
        // vehicle (0.45 - 0.35) and 0.275 m on a display model (0.45 - 0.175).
        visual->transform().setLocalPosition({c.x * model.halfTrack, model.hardPointHeight - hang, c.z});
        // Makes one local unit equal to one tyre radius, which the tyre shapes below rely on.
        visual->transform().setLocalScale(glm::vec3(model.wheelRadius));
        wc->setVisual(visual);
        if (model.look.tyres.empty()) {
            drawn("Tyre", visual, Primitive::Cylinder, rubber, glm::vec3(0.0f), {2.0f, 0.6f, 2.0f},
                  {0.0f, 0.0f, 90.0f});
            continue;
        }
        for (size_t i = 0; i < model.look.tyres.size(); ++i) {
            addTyre(visual, "Tyre" + std::to_string(i), model.look.tyres[i], rubber);
            // Tyre 0 shows until a garage says otherwise.
            if (i > 0) visual->transform().find("Tyre" + std::to_string(i))->gameObject()->setActive(false);
        }
    }
    if (!model.drivable) return root;
    // Added once the wheels exist. While they are being set up, their search for a car controller
    // on the root finds none.
    root->addComponent<CarController>();
    if (model.playerInput) {
        root->addComponent<CarInput>();
        root->addComponent<CarReset>();  // the player's truck is put back on its wheels
        root->addComponent<ImpactRumble>();
    }
    return root;
}

GameObject* buildSimpleTrailer(GameObject* vehicle, const SimpleVehicleDesc& model) {
    // By default this is (0, 0.6, -2.9): 0.15 m above the wheel hard points and 0.3 m behind the
    // body box.
    const glm::vec3 hitchLocal{0.0f, model.hardPointHeight + 0.15f, -0.5f * model.bodySize.z - 0.3f};
    constexpr float kReach = 3.5f;  // from the trailer's origin forward to the hitch
    glm::vec3 hitch = vehicle->transform().transformPoint(hitchLocal);
    GameObject* trailer = GameObject::create(model.name + "Trailer");
    // Puts the trailer's origin level with the vehicle's. For a default vehicle at the world
    // origin the hitch is at z = -2.9 and the trailer at z = -6.4, so the anchor kReach ahead of
    // it meets the hitch. The height is taken off along the world's vertical, so the vehicle
    // should be standing upright and already in its final place.
    trailer->transform().setPosition(hitch - vehicle->transform().forward() * kReach -
                                     glm::vec3(0, hitchLocal.y, 0));
    trailer->transform().setRotation(vehicle->transform().rotation());
    auto* rb = trailer->addComponent<Rigidbody>();
    rb->setMass(800.0f);
    rb->setAngularDrag(0.5f);
    GameObject* coll = GameObject::create("COLL", trailer);
    coll->transform().setLocalPosition({0.0f, model.bodyHeight, 0.0f});
    // The box reaches 3 m ahead of the origin, short of the hitch at 3.5 m. With the 0.3 m behind
    // the vehicle this leaves a 0.8 m gap between the two bodies for turning.
    coll->addComponent<BoxCollider>()->setSize({model.bodySize.x, model.bodySize.y, 6.0f});
    // The length of 6 m here has to match the collider above.
    trailer->addComponent<Buoyancy>()->displacement =
        Buoyancy::shareFor(rb->mass(), model.bodySize.x * model.bodySize.y * 6.0f, model.waterDensity);
    for (float x : {-model.halfTrack, model.halfTrack}) {
        GameObject* w = GameObject::create(x < 0 ? "WheelL" : "WheelR", trailer);
        // The wheels stand 2 m behind the middle of the box, so part of the weight bears on the
        // hitch.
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
    // The vehicle must be a drivable one, since a display model has no Rigidbody to connect to.
    hinge->setConnectedBody(vehicle->getComponent<Rigidbody>());
    return trailer;
}

// With the default sizes on ground at 0 this is 0.5 + 0.175 - 0.45 = 0.225. The wheel centres then
// sit at 0.225 + 0.45 - 0.175 = 0.5, exactly one radius above the ground.
float restingHeight(const SimpleVehicleDesc& model, float groundY) {
    return groundY + model.wheelRadius + 0.5f * model.springLength - model.hardPointHeight;
}

}  // namespace br
