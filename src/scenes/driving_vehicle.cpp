#include "scenes/driving_vehicle.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/ground_effects.h"
#include "platform/vehicles/vehicle_lights.h"
#include "platform/vehicles/vehicle_tuning.h"
#include "scenes/garage_content.h"
#include "scenes/vehicle_addons.h"
#include "scenes/vehicle_content.h"

namespace br {
namespace {

// An undrawn solid box in the vehicle's frame.
void solid(GameObject* vehicle, const std::string& name, glm::vec3 centre, glm::vec3 size) {
    GameObject* g = GameObject::create(name, vehicle);
    g->transform().setLocalPosition(centre);
    g->addComponent<BoxCollider>()->setSize(size);
}

// The cab stands solid over the body collider, and the bed has walls a load leans on.
void fitSolids(GameObject* root, const VehicleFit& fit, bool bedWalls) {
    if (fit.cabinSize.y > 0.0f) solid(root, "CabCollider", fit.cabinCentre, fit.cabinSize);
    // The floor under the load, for models whose bed does not lie on the body collider's top.
    const VehicleBed& bed = fit.bed;
    const float length = bed.front - bed.back, middle = 0.5f * (bed.front + bed.back);
    solid(root, "BedFloor", {0.0f, bed.floorY - 0.05f, middle}, {2.0f * bed.halfWidth, 0.1f, length});
    if (!bedWalls) return;
    const float y = bed.floorY + 0.5f * bed.wall;
    for (float side : {-1.0f, 1.0f})
        solid(root, side < 0 ? "BedWallLeft" : "BedWallRight", {side * (bed.halfWidth + 0.05f), y, middle},
              {0.1f, bed.wall, length});
    solid(root, "BedWallBack", {0.0f, y, bed.back - 0.05f}, {2.0f * bed.halfWidth + 0.2f, bed.wall, 0.1f});
    solid(root, "BedWallFront", {0.0f, y, bed.front + 0.05f}, {2.0f * bed.halfWidth + 0.2f, bed.wall, 0.1f});
}

// A lamp drawn on the body, in its own material.
MeshRenderer* lamp(GameObject* body, const char* name, glm::vec3 at, glm::vec3 size, Color c) {
    GameObject* g = GameObject::create(name, body);
    g->transform().setLocalPosition(at);
    g->transform().setLocalScale(size);
    auto* r = g->addComponent<MeshRenderer>();
    r->sharedMaterial = std::make_shared<Material>(name, c);
    return r;
}

// Brake lights (the model's tail lights, or a pair at its tail when it has none) and a reversing light
// beside each.
void fitLights(GameObject* root, const VehicleFit& fit) {
    Transform* bodyT = root->transform().find("Body");
    if (!bodyT) return;
    GameObject* body = bodyT->gameObject();
    auto* lights = root->addComponent<VehicleLights>();
    std::vector<MeshRenderer*> tails;
    for (const auto& part : body->children())
        if (part->name() == "Taillight")
            if (auto* r = part->getComponent<MeshRenderer>()) tails.push_back(r);
    if (tails.empty()) {
        const float x = std::max(0.3f, fit.boundsMax.x - 0.3f);
        const float y = std::max(0.8f, fit.bed.floorY - 0.15f);
        for (float side : {-1.0f, 1.0f})
            tails.push_back(lamp(body, "Taillight", {side * x, y, fit.boundsMin.z - 0.01f},
                                 {0.25f, 0.18f, 0.06f}, lights->brakeOff));
    }
    for (MeshRenderer* t : tails) {
        t->sharedMaterial = std::make_shared<Material>("BrakeLight", lights->brakeOff);
        lights->brakeLamps.push_back(t->sharedMaterial);
        const glm::vec3 at = t->transform().localPosition(), size = t->transform().localScale();
        const float inward = at.x > 0.0f ? -1.0f : 1.0f;
        lights->reverseLamps.push_back(lamp(body, "ReverseLight",
                                            at + glm::vec3(inward * (size.x + 0.04f), 0.0f, 0.0f),
                                            {0.6f * size.x, 0.8f * size.y, size.z}, lights->reverseOff)
                                           ->sharedMaterial);
    }
}

// The tailpipe under the rear bumper, on the left, pointing back and a little up.
void fitExhaust(GameObject* root, const VehicleFit& fit) {
    GameObject* pipe = GameObject::create("Exhaust", root);
    pipe->transform().setLocalPosition({-0.5f * fit.boundsMax.x, 0.45f, fit.boundsMin.z - 0.05f});
    pipe->transform().setLocalEulerAngles({-75.0f, 0.0f, 0.0f});
    auto* e = pipe->addComponent<ParticleEmitter>();
    e->rate = 0.0f;
    e->lifetime = 1.2f;
    e->speed = 1.2f;
    e->spread = 15.0f;
    e->startSize = 0.12f;
    e->endSize = 0.7f;
    e->acceleration = {0.0f, 0.5f, 0.0f};
    e->startColor = {0.35f, 0.35f, 0.36f, 0.45f};
    e->endColor = {0.6f, 0.6f, 0.62f, 0.0f};
    e->maxParticles = 40;
    root->addComponent<ExhaustPuffs>()->emitter = e;
}

// What a far vehicle leaves out: the tread blocks, the drawn springs, axle and shaft, the lamps, the
// mirrors.
void fitLod(GameObject* root) {
    auto* lod = root->addComponent<VehicleLod>();
    std::vector<GameObject*> open{root};
    while (!open.empty()) {
        GameObject* g = open.back();
        open.pop_back();
        const std::string& n = g->name();
        if (n == "Tread" || n.rfind("Spring", 0) == 0 || n == "RearAxle" || n == "DriveShaft" ||
            n == "ReverseLight" || n == "Headlight" || n.rfind("Mirror", 0) == 0 || n == "LightBarLamps" ||
            n == "RackLamps") {
            lod->details.emplace_back(g);
            continue;
        }
        for (const auto& c : g->children()) open.push_back(c.get());
    }
}

}  // namespace

void applyVehicleStats(CarController& car, const VehicleEntry& vehicle) {
    applyVehiclePhysics(car, vehiclePhysics(vehicle.speed, vehicle.handling, vehicle.acceleration));
}

AssembledVehicle assembleVehicle(size_t index, const glm::vec3& ground, float yawDegrees,
                                 const VehicleParts& parts) {
    const VehiclesContent& content = vehicleContent();
    index %= content.vehicles.size();
    const VehicleEntry& vehicle = content.vehicles[index];
    AssembledVehicle out;
    out.desc = vehicleModelDesc(vehicle, garageContent());
    out.fit = vehicleFit(vehicle);
    out.desc.playerInput = parts.playerInput;
    const size_t stats = parts.statsOf ? *parts.statsOf % content.vehicles.size() : index;
    const VehicleEntry& statsEntry = content.vehicles[stats];
    const VehiclePhysics physics =
        vehiclePhysics(statsEntry.speed, statsEntry.handling, statsEntry.acceleration);
    // The garage's spring tuning ranges round the stats' springs, so a saved tuning applied at any time
    // keeps the ride the figures measured.
    out.desc.mass = physics.mass;
    out.desc.springMaxForce = physics.springForce;
    out.desc.bodyMaterial =
        parts.paint ? parts.paint : std::make_shared<Material>(vehicle.name + "Paint", vehiclePaint(index));
    out.root =
        buildSimpleVehicle(out.desc, {ground.x, restingHeight(out.desc, ground.y), ground.z}, yawDegrees);
    glazeWindows(out.root);
    fitSolids(out.root, out.fit, parts.cargoBed);
    if (parts.drivetrain) fitVehicleAddons(out.root);
    if (GameObject* root = out.root; parts.drivetrain)
        if (Transform* bonnet = root->transform().find("CAR_BONNET")) {
            bonnet->setLocalPosition(out.fit.bonnet);
            bonnet->setLocalEulerAngles({8.0f, 0.0f, 0.0f});  // a little down, so the bonnet shows
        }
    if (parts.customization) fitGarage(out.root, index, out.desc);
    out.car = out.root->getComponent<CarController>();
    if (out.car) applyVehiclePhysics(*out.car, physics);
    if (parts.groundEffects && out.car) out.root->addComponent<GroundEffects>();
    if (out.car) {
        fitLights(out.root, out.fit);
        fitExhaust(out.root, out.fit);
        fitLod(out.root);
    }
    if (parts.hitch) fitHitch(out.root, out.fit.hitch);
    if (parts.engineSound) out.sound = fitEngineSound(out.root);
    return out;
}

}  // namespace br
