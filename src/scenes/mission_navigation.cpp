#include "scenes/mission_navigation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "missions/game_controller.h"
#include "missions/map_line.h"
#include "missions/mission_glue.h"
#include "missions/mission_route.h"
#include "missions/mission_scripts.h"
#include "missions/trailer_coupling.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/wheel_controller.h"
#include "platform/world/water.h"
#include "platform/world/world.h"
#include "progress/save_data.h"
#include "scenes/gameplay_scene_parts.h"
#include "scenes/ui_helpers.h"
#include "scenes/vehicle_addons.h"
#include "scenes/vehicle_content.h"

namespace br {
namespace {

using MaterialPtr = std::shared_ptr<Material>;

// Metres across the ring on the ground that shows where the pin couples, and across the connector.
constexpr float kCoupleWidth = 2.2f;
// The lane ahead of a trailer that a truck backs down: half its width and its length, metres.
constexpr float kLaneHalfWidth = 1.6f;
constexpr float kLaneLength = 12.0f;

MaterialPtr paint(const char* name, Color c) { return std::make_shared<Material>(name, c); }

// The route line and the pointer ride on the truck: the line starts where the truck is, the arrow
// floats over its cab.
void fitNavigation(GameObject* truck, float roof) {
    GameObject* route = GameObject::create("MapLine", truck);
    fitRouteLine(route);
    route->addComponent<MapLine>();

    GameObject* nav = GameObject::create("MissionNavigation", truck);
    GameObject* pointer = fitPointer(nav);
    // Over this model's roof.
    pointer->transform().setLocalPosition({0.0f, roof + 1.2f, 0.0f});
    nav->addComponent<MissionNavigation>()->pointer = pointer;
}

// The side of the trailer the autopilot goes round: the one whose ground lies nearer the road's height
// and out of water (a bank or a lake beside the road would stop it).
float passSide(const gameplay::Build& b, glm::vec3 point, glm::vec3 facing) {
    const float road = b.heightAt({point.x, point.z});
    float best = 1.0f, bestCost = 1e9f;
    for (float side : {1.0f, -1.0f}) {
        float cost = 0.0f;
        for (glm::vec3 q : passingPoints(point, facing, side)) {
            const glm::vec2 at{q.x, q.z};
            cost += std::abs(b.heightAt(at) - road);
            if (b.terrain)
                for (const WaterVolume* w : b.terrain->water())
                    if (w->covers(at)) cost += 100.0f;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = side;
        }
    }
    return best;
}

// Stripes on the ground along both sides of the lane ahead of the trailer, and chevrons pointing back
// at the ring, following the ground's height: where to stop and back from.
void paintLane(const gameplay::Build& b, GameObject* mark, glm::vec3 on) {
    const glm::vec3 base = mark->transform().position();
    auto paintOf = paint("CoupleLane", {1.0f, 0.85f, 0.15f, 0.75f});
    const glm::vec3 right{on.z, 0.0f, -on.x};
    auto local = [&](float along, float beside) {
        const glm::vec3 w = base + on * along + right * beside;
        // The mark turns with the trailer, whose nose is its +Z.
        return glm::vec3(beside, b.heightAt({w.x, w.z}) - base.y + 0.04f, along);
    };
    constexpr float kPiece = 1.5f;
    for (float beside : {-kLaneHalfWidth, kLaneHalfWidth})
        for (float along = 1.4f; along + kPiece <= kLaneLength + 1e-3f; along += kPiece + 0.5f)
            addDrawnPart("LaneStripe", mark, Primitive::Box, local(along + 0.5f * kPiece, beside),
                         {0.16f, 0.03f, kPiece}, paintOf);
    for (float along : {4.0f, 7.0f, 10.0f})
        for (float s : {-1.0f, 1.0f})
            addDrawnPart("LaneChevron", mark, Primitive::Box, local(along + 0.3f, s * 0.45f),
                         {0.14f, 0.03f, 1.1f}, paintOf, {0.0f, s * 55.0f, 0.0f});
}

// The words above the road while the trailer waits for the hitch.
void guide(JointConnector* joint) {
    GameObject* hud = findAnyByName("HUD");
    if (!hud) return;
    GameObject* hint =
        ui::panel("coupleTheTrailer", hud, ui::at({0.5f, 1.0f}, {0.0f, -140.0f}, {640.0f, 50.0f}),
                  {0.0f, 0.0f, 0.0f, 0.55f});
    Text* text =
        ui::label("CoupleHintText", hint, ui::at({0.5f, 0.5f}, {0.0f, 0.0f}, {620.0f, 44.0f}), "", 26.0f);
    hint->setActive(false);
    auto* g = GameObject::create("CouplingGuide")->addComponent<CouplingGuide>();
    g->hint = hint;
    g->text = text;
    g->connector = joint;
    if (GameObject* follow = findAnyByName("Main Camera")) g->camera = follow->getComponent<CarCamera>();
    g->view = GameObject::create("BackingView");
}

}  // namespace

GameObject* buildTrailer(const SimpleVehicleDesc& model, glm::vec3 hitch, float yaw, GameObject* finishTarget,
                         int missionId) {
    // Heights below are from the coupling point; the truck's origin rides `up` below it.
    const float up = hitchPoint(model).y;
    const float ground = -up - restingHeight(model, 0.0f);
    constexpr float kMiddle = -3.4f;  // the body's centre behind the coupling point
    GameObject* trailer = GameObject::create("Trailer");
    trailer->transform().setPosition(hitch);
    trailer->transform().setEulerAngles({0.0f, yaw, 0.0f});
    auto* body = trailer->addComponent<Rigidbody>();
    body->setMass(800.0f);
    body->setAngularDrag(0.5f);
    body->setCenterOfMass({0.0f, -up, kMiddle});

    auto steel = paint("TrailerSteel", {0.22f, 0.23f, 0.25f, 1.0f});
    auto boards = paint("TrailerBoards", {0.55f, 0.36f, 0.2f, 1.0f});
    auto hay = paint("Hay", {0.86f, 0.74f, 0.36f, 1.0f});
    auto rubber = paint("TrailerTyre", {0.08f, 0.08f, 0.09f, 1.0f});
    const float deckY = model.bodyHeight - up - 0.3f;
    GameObject* coll = GameObject::create("COLL", trailer);
    coll->transform().setLocalPosition({0.0f, deckY, kMiddle});
    coll->addComponent<BoxCollider>()->setSize({model.bodySize.x, 0.8f, 5.4f});
    addDrawnPart("Deck", coll, Primitive::Box, {0.0f, -0.25f, 0.0f}, {model.bodySize.x, 0.3f, 5.4f}, boards);
    for (float x : {-1.0f, 1.0f})
        addDrawnPart("Side", coll, Primitive::Box, {x * (0.5f * model.bodySize.x - 0.05f), 0.2f, 0.0f},
                     {0.1f, 0.6f, 5.4f}, boards);
    addDrawnPart("Front", coll, Primitive::Box, {0.0f, 0.2f, 2.65f}, {model.bodySize.x, 0.6f, 0.1f}, boards);
    for (int i = 0; i < 3; ++i)
        addDrawnPart("Bale", coll, Primitive::Box, {0.0f, 0.55f, -1.6f + 1.6f * static_cast<float>(i)},
                     {1.7f, 1.0f, 1.3f}, hay);
    // The drawbar from the front of the body to the coupling point.
    addDrawnPart("Drawbar", trailer, Primitive::Box, {0.0f, 0.0f, 0.5f * (kMiddle + 2.7f)},
                 {0.14f, 0.14f, 0.7f - kMiddle}, steel);
    addDrawnPart("Coupler", trailer, Primitive::Cylinder, glm::vec3(0.0f), {0.3f, 0.12f, 0.3f}, steel);

    for (float x : {-model.halfTrack, model.halfTrack}) {
        GameObject* w = GameObject::create(x < 0 ? "WheelL" : "WheelR", trailer);
        w->transform().setLocalPosition({x, model.hardPointHeight - up, kMiddle - 0.4f});
        auto* wc = w->addComponent<WheelController>();
        wc->setRadius(model.wheelRadius);
        wc->setSpringLength(model.springLength);
        wc->setSpringMaxForce(model.springMaxForce * 0.6f);
        GameObject* visual = GameObject::create(x < 0 ? "WheelLVisual" : "WheelRVisual", trailer);
        visual->transform().setLocalPosition(
            {x, model.hardPointHeight - up - model.springLength, kMiddle - 0.4f});
        visual->transform().setLocalScale(glm::vec3(model.wheelRadius));
        addDrawnPart("Tyre", visual, Primitive::Cylinder, glm::vec3(0.0f), {2.0f, 0.6f, 2.0f}, rubber,
                     {0.0f, 0.0f, 90.0f});
        wc->setVisual(visual);
    }
    // Passive wheels: a controller that is disabled takes no input and lets them roll.
    trailer->addComponent<CarController>()->setEnabled(false);
    auto* hinge = trailer->addComponent<HingeJoint>();
    hinge->setAxis({0.0f, 1.0f, 0.0f});
    // Short of a jackknife: the two would otherwise turn through each other (joined bodies do not collide).
    hinge->setLimits(-75.0f, 75.0f);
    hinge->setEnabled(false);

    // The stand holds the nose up until the trailer hangs on a hitch.
    GameObject* stand = GameObject::create("TrailerStand", trailer);
    const float leg = -ground;
    GameObject* foot = GameObject::create("StandLeg", stand);
    foot->transform().setLocalPosition({0.0f, ground + 0.5f * leg, -0.7f});
    foot->addComponent<BoxCollider>()->setSize({0.5f, leg, 0.5f});
    addDrawnPart("StandLegMesh", foot, Primitive::Cylinder, glm::vec3(0.0f), {0.12f, leg, 0.12f}, steel);
    auto red = paint("StartFlag", {0.9f, 0.2f, 0.15f, 1.0f});
    addDrawnPart("FlagPole", stand, Primitive::Cylinder, {1.3f, deckY + 1.2f, -0.6f}, {0.06f, 2.4f, 0.06f},
                 steel);
    addDrawnPart("Flag", stand, Primitive::Box, {1.3f, deckY + 2.1f, -0.95f}, {0.04f, 0.5f, 0.7f}, red);

    auto* dorse = trailer->addComponent<Dorse>();
    dorse->startFlag = stand;
    dorse->finishTarget = finishTarget;
    dorse->missionId = missionId;

    GameObject* connector = GameObject::create("JointConnector", trailer);
    connector->setTag(tags::kJointConnector);
    auto* volume = connector->addComponent<BoxCollider>();
    volume->setTrigger(true);
    // As wide as the ring on the ground shows: a pin anywhere over the ring couples.
    volume->setSize({kCoupleWidth, 1.2f, 1.4f});
    auto* joint = connector->addComponent<JointConnector>();
    joint->kasaJoint = hinge;
    joint->dorse = trailer;

    // Where the pin goes, on the ground under the coupling point; it goes with the trailer if that is
    // knocked.
    GameObject* mark = GameObject::create("CouplePoint", trailer);
    mark->transform().setLocalPosition({0.0f, ground + 0.03f, 0.0f});
    auto glow = paint("CouplePointGlow", {1.0f, 0.85f, 0.15f, 0.6f});
    addDrawnPart("CoupleRing", mark, Primitive::Cylinder, glm::vec3(0.0f),
                 {kCoupleWidth, 0.04f, kCoupleWidth}, glow);
    addDrawnPart("CoupleArrow", mark, Primitive::Cone, {0.0f, 2.6f, 0.0f}, {0.6f, 0.8f, 0.6f}, glow,
                 {180.0f, 0.0f, 0.0f});
    joint->pointFlag = mark;
    return trailer;
}

namespace gameplay {

void buildNavigation(Build& b) {
    GameController& gc = *b.controller;
    // The level's ground: a world file's terrain whole, the plain field only around the level's way.
    auto* nav = GameObject::create("NavMesh")->addComponent<NavMeshSurface>();
    // Built when the route line first asks (once the player is in the truck), on cells a truck needs.
    nav->bakeOnStart = false;
    nav->settings.cellSize = 0.8f;
    // Off the roads and tracks the line keeps to gentle ground: on loose sand a truck, and more so one
    // towing a trailer, bogs down on slopes it would climb on a track.
    nav->freeGroundMaxSlope = 10.0f;
    if (!b.terrain) {
        glm::vec2 lo = b.spawn, hi = b.spawn;
        for (const glm::vec3& p : b.route) {
            lo = glm::min(lo, glm::vec2(p.x, p.z));
            hi = glm::max(hi, glm::vec2(p.x, p.z));
        }
        nav->settings.areaMin = lo - glm::vec2(80.0f);
        nav->settings.areaMax = hi + glm::vec2(80.0f);
    }

    const SimpleVehicleDesc model;
    const VehiclesContent& vehicles = vehicleContent();
    for (size_t i = 0; i < gc.players.size(); ++i) {
        GameObject* truck = gc.players[i].get();
        if (!truck) continue;
        fitNavigation(truck, i < b.fits.size() ? b.fits[i].boundsMax.y : 2.4f);
        fitHitch(truck, i < b.fits.size() ? b.fits[i].hitch : hitchPoint(model));
        // The trucks are the vehicles of the list, in its order.
        fitEngineSound(truck,
                       i < vehicles.vehicles.size() ? vehicles.vehicles[i].model : VehicleModel::Pickup);
    }
    GameObject* follow = GameObject::find("Main Camera");
    buildCameraViews(follow ? follow : findAnyByName("Main Camera"), gc.carController.get());

    if (b.freeDriving || !b.level) return;
    const int32_t current = SaveData::Instance().CurrentLevel;
    if (current < 0 || static_cast<size_t>(current) >= gc.levels.size()) return;
    GameObject* taskObject = gc.levels[static_cast<size_t>(current)].levelTask.get();
    levelTask* task = taskObject ? taskObject->getComponent<levelTask>() : nullptr;
    if (!task) return;
    auto* route = GameObject::create("MissionRoute")->addComponent<MissionRoute>();
    route->task = task;
    if (!b.level->trailer) return;

    // The trailer stands at the pick-up with its coupling end towards the way on, so that once coupled
    // the truck tows it on to the destination; the truck comes round it and backs onto the hitch. The
    // pick-up volume waits hidden around the coupling point until the trailer is coupled.
    const std::vector<glm::vec2>& way = b.places.route;
    const glm::vec2 hitch{b.places.pickup.position.x, b.places.pickup.position.z};
    glm::vec2 to = hitch + glm::vec2(0.0f, 1.0f);
    for (size_t i = b.places.pickupIndex; i < way.size(); ++i) {
        to = way[i];
        if (glm::distance(to, hitch) >= 12.0f) break;
    }
    const glm::vec2 on =
        glm::distance(hitch, to) > 1e-3f ? glm::normalize(to - hitch) : glm::vec2(0.0f, 1.0f);
    const float yaw = glm::degrees(std::atan2(on.x, on.y));
    const float y = restingHeight(model, b.heightAt(hitch)) + hitchPoint(model).y;
    GameObject* trailer = buildTrailer(model, {hitch.x, y, hitch.y}, yaw, task->point2.get(), current + 1);
    JointConnector* joint = nullptr;
    if (auto* c = trailer->transform().find("JointConnector"))
        joint = c->gameObject()->getComponent<JointConnector>();
    if (joint) {
        route->trailer = joint->pointFlag;
        if (GameObject* mark = joint->pointFlag.get()) paintLane(b, mark, {on.x, 0.0f, on.y});
        guide(joint);
    }
    if (MissionAutopilot* pilot = b.autopilot; pilot && joint) {
        pilot->connector = joint;
        pilot->passSide = passSide(b, trailer->transform().position(), {on.x, 0.0f, on.y});
        pilot->hitch = b.fits.empty() ? hitchPoint(model) : b.chosenFit().hitch;
        pilot->pickupIndex = std::min(b.places.pickupIndex, b.route.empty() ? 0 : b.route.size() - 1);
    }
    if (GameObject* pick = task->point1.get()) {
        pick->transform().setPosition({hitch.x, pick->transform().position().y, hitch.y});
        pick->setActive(false);
        route->pickupOnCoupling = pick;
    }
    // No crates: the trailer is the load.
    if (GameObject* pile = task->point1_Objects.get()) pile->setActive(false);
}

}  // namespace gameplay
}  // namespace br
