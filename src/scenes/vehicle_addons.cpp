/*
 * Dresses a finished vehicle in moving drivetrain parts, a hitch, sound and camera views. Each
 * function looks up parts by child name or component, creates new child objects and hands their
 * pointers to the components that move or use them, so the vehicle's wheels, body and car
 * controller have to exist first. The suspension and axle parts are rods of one stretch unit hung
 * under pivots, which lets a component aim and stretch them between two ends. Sound setup passes
 * rev limits between the engine sound and the drive component before giving the engine its voice.
 */
#include "scenes/vehicle_addons.h"

#include <memory>
#include <string>

#include "missions/trailer_coupling.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/engine_sound.h"
#include "platform/vehicles/vehicle_builder.h"
#include "platform/vehicles/vehicle_sound.h"
#include "scenes/ui_helpers.h"
#include "vehicle/body_addons.h"
#include "vehicle/camera_addons.h"
#include "vehicle/car_sound_system.h"
#include "vehicle/drivetrain_helpers.h"

namespace br {
namespace {

// A cylinder `length` along the given axis of `parent`, starting at its origin: what a stretched part
// spans at scale 1.
void rod(GameObject* parent, int axis, float thickness, const std::shared_ptr<Material>& mat) {
    // The cylinder sits on a child of its own, so its offset, turn and thickness stay out of
    // `parent`, which is the object a helper stretches. Put on `parent` itself, they would be
    // overwritten or scaled twice.
    GameObject* mesh = GameObject::create("Mesh", parent);
    glm::vec3 pos(0.0f), scale(thickness);
    // The cylinder is centred on its origin, so half a length of offset brings its near end to the
    // parent's origin and the far end to one full unit.
    pos[axis] = 0.5f * kStretchUnit;
    mesh->transform().setLocalPosition(pos);
    // The unit cylinder stands along Y; turn it onto the axis.
    if (axis == 0) mesh->transform().setLocalEulerAngles({0.0f, 0.0f, 90.0f});
    if (axis == 2) mesh->transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
    // Scale applies before the turn, so the length goes into Y whichever axis the rod ends up on.
    scale.y = kStretchUnit;
    mesh->transform().setLocalScale(scale);
    auto* r = mesh->addComponent<MeshRenderer>();
    r->primitive = Primitive::Cylinder;
    r->sharedMaterial = mat;
}

// A holder turned so that `axis` of its child runs along the parent's forward axis (the helpers aim
// their object's forward at the far end).
GameObject* alongForward(const std::string& name, GameObject* parent, int axis) {
    // The fixed turn lives on the pivot and the returned child has none, so the child can be
    // scaled along its own `axis` without disturbing the turn. Axis 2 already runs forward and
    // leaves the pivot unturned.
    GameObject* pivot = GameObject::create(name + "Pivot", parent);
    if (axis == 1) pivot->transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});   // Y onto Z
    if (axis == 0) pivot->transform().setLocalEulerAngles({0.0f, -90.0f, 0.0f});  // X onto Z
    return GameObject::create(name, pivot);
}

}  // namespace

GameObject* fitPointer(GameObject* holder) {
    GameObject* pointer = GameObject::create("pointer", holder);
    // The cone is 0.9 long around z = 0.35 and so covers -0.1 to 0.8, while the tail covers -0.7
    // to 0. The 0.1 of overlap keeps the arrow in one piece.
    pointer->transform().setLocalPosition({0.0f, 3.6f, 0.0f});
    auto arrow = std::make_shared<Material>("Pointer", Color{1.0f, 0.82f, 0.1f, 1.0f});
    // The cone's tip is its +Y; turned onto the pointer's forward.
    addDrawnPart("PointerTip", pointer, Primitive::Cone, {0.0f, 0.0f, 0.35f}, {0.7f, 0.9f, 0.7f}, arrow,
                 {90.0f, 0.0f, 0.0f});
    addDrawnPart("PointerTail", pointer, Primitive::Box, {0.0f, 0.0f, -0.35f}, {0.22f, 0.22f, 0.7f}, arrow);
    return pointer;
}

LineRenderer* fitRouteLine(GameObject* holder) {
    auto* line = holder->addComponent<LineRenderer>();
    line->alignment = LineRenderer::Alignment::Ground;
    line->width = 1.1f;
    line->color = {0.15f, 0.85f, 1.0f, 0.85f};
    return line;
}

void fitVehicleAddons(GameObject* vehicle) {
    if (!vehicle) return;
    auto steel = std::make_shared<Material>("Steel", Color{0.55f, 0.56f, 0.6f, 1.0f});
    auto coil = std::make_shared<Material>("Coil", Color{0.85f, 0.65f, 0.1f, 1.0f});
    // Looks at direct children only and returns the first with that name, or null. The vehicle
    // keeps ownership of what is returned.
    auto find = [vehicle](const std::string& n) -> GameObject* {
        for (const auto& c : vehicle->children())
            if (c->name() == n) return c.get();
        return nullptr;
    };

    // The hard point is the upper end of the spring and the wheel's visual the lower one. A wheel
    // that lacks either gets no spring, and the others are still fitted. `w + 5` skips the word
    // "Wheel", so "WheelFL" gives "SpringFL".
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        GameObject* hardPoint = find(w);
        GameObject* visual = find(std::string(w) + "Visual");
        if (!hardPoint || !visual) continue;
        auto* s =
            GameObject::create(std::string("Spring") + (w + 5), vehicle)->addComponent<SuspensionSystem>();
        s->UP = hardPoint;
        s->DOWN = visual;
        s->ConnectPoint = visual;
        GameObject* spring = alongForward("SPRING", s->gameObject(), 1);
        rod(spring, 1, 0.16f, coil);
        s->SPRING = spring;
    }

    GameObject* left = find("WheelRLVisual");
    GameObject* right = find("WheelRRVisual");
    // The drive shaft is built inside this branch too, because it ends at the differential's
    // housing: without both rear visuals there is neither axle nor shaft.
    if (left && right) {
        auto* d = GameObject::create("RearAxle", vehicle)->addComponent<Differential>();
        d->LEFT = left;
        d->RIGHT = right;
        GameObject* axle = alongForward("SPRING", d->gameObject(), 0);
        rod(axle, 0, 0.12f, steel);
        d->SPRING = axle;
        GameObject* housing = GameObject::create("CENTER", d->gameObject());
        housing->transform().setLocalScale({0.36f, 0.3f, 0.3f});
        auto* hr = housing->addComponent<MeshRenderer>();
        hr->primitive = Primitive::Sphere;
        hr->sharedMaterial = steel;
        d->CENTER = housing;

        // The drive shaft runs from the gearbox behind the front axle to the differential.
        GameObject* front = find("WheelFLVisual");
        GameObject* gearbox = GameObject::create("Gearbox", vehicle);
        // The gearbox takes its height from the left rear wheel as it stands now, plus 0.05, and
        // is not moved again here. With a front wheel at z = 1.55 it lands at 0.95; with no front
        // visual it goes to z = 1.
        const glm::vec3 rear = left->transform().localPosition();
        gearbox->transform().setLocalPosition(
            {0.0f, rear.y + 0.05f, front ? front->transform().localPosition().z - 0.6f : 1.0f});
        auto* cd = GameObject::create("DriveShaft", vehicle)->addComponent<CenterDifferential>();
        cd->CENTER = gearbox;
        cd->DIFF = housing;
        cd->ConnectPoint = gearbox;
        GameObject* shaft = GameObject::create("SHAFT", cd->gameObject());
        rod(shaft, 2, 0.09f, steel);
        cd->SHAFT = shaft;
    }

    // Where the bonnet camera sits: above the front of the body, looking ahead.
    if (!find("CAR_BONNET")) {
        GameObject* bonnet = GameObject::create("CAR_BONNET", vehicle);
        // The body's scale is taken as its size. A body centred at 1.1 and 1.2 high has its top at
        // 1.7, which puts the mount at 2.2; a length of 4.8 puts it 1.68 ahead of the vehicle's
        // origin. Without a body both values fall back to 1.8.
        GameObject* body = find("Body");
        const float top =
            body ? body->transform().localPosition().y + 0.5f * body->transform().localScale().y : 1.8f;
        const float nose = body ? 0.35f * body->transform().localScale().z : 1.8f;
        bonnet->transform().setLocalPosition({0.0f, top + 0.5f, nose});
    }
    if (!vehicle->getComponent<CarDamage>()) vehicle->addComponent<CarDamage>();
}

// Works from the description alone, so it can be called before the vehicle is built. A body 5 long
// gives z = -2.8, which is 0.3 behind its rear face.
glm::vec3 hitchPoint(const SimpleVehicleDesc& model) {
    return {0.0f, model.hardPointHeight + 0.15f, -0.5f * model.bodySize.z - 0.3f};
}

void fitHitch(GameObject* vehicle, const glm::vec3& at) {
    if (!vehicle) return;
    // The pin and the visible parts are separate children of the vehicle: hiding the group leaves
    // the trigger working.
    GameObject* pin = GameObject::create("HitchPin", vehicle);
    pin->transform().setLocalPosition(at);
    auto* volume = pin->addComponent<SphereCollider>();
    volume->setTrigger(true);
    volume->setRadius(0.35f);
    pin->addComponent<JointPin>();
    // The ball and the bar that carries it out from under the bumper.
    auto dark = std::make_shared<Material>("Hitch", Color{0.12f, 0.12f, 0.13f, 1.0f});
    GameObject* group = GameObject::create("PINGroup", vehicle);
    auto part = [&](const char* name, Primitive p, glm::vec3 local, glm::vec3 size) {
        GameObject* g = GameObject::create(name, group);
        g->transform().setLocalPosition(local);
        g->transform().setLocalScale(size);
        auto* r = g->addComponent<MeshRenderer>();
        r->primitive = p;
        r->sharedMaterial = dark;
    };
    // The ball's radius equals its offset of 0.08, so its underside is level with `at` and sinks
    // 0.03 into the bar, whose top is at +0.03. The bar reaches from 0.05 behind the pin to 0.45
    // ahead of it, far enough to pass under a body that ends 0.3 ahead.
    part("HitchBall", Primitive::Sphere, at + glm::vec3(0.0f, 0.08f, 0.0f), glm::vec3(0.16f));
    part("HitchBar", Primitive::Box, at + glm::vec3(0.0f, -0.02f, 0.2f), {0.12f, 0.1f, 0.5f});
    vehicle->addComponent<PIN>()->PINGroup = group;
}

EngineVoice engineVoiceFor(VehicleModel model) {
    // There is no default case, so a compiler that checks enum switches can point out a model
    // added without a voice. A value outside the enum gets the default voice below.
    switch (model) {
        case VehicleModel::Pickup:
            return {6, 0.3f, 1.0f};
        case VehicleModel::Truck:
            return {6, 0.7f, 0.72f};  // a diesel hauler
        case VehicleModel::Jeep:
            return {4, 0.35f, 1.12f};
        case VehicleModel::Suv:
            return {8, 0.25f, 0.9f};
        case VehicleModel::Monster:
            return {8, 0.55f, 0.78f};
        case VehicleModel::Van:
            return {5, 0.3f, 1.05f};
        case VehicleModel::Tractor:
            return {6, 0.85f, 0.62f};  // the biggest, lowest and roughest
    }
    return {};
}

void voiceVehicle(EngineSound& engine, CarController& car, VehicleModel model, bool followed) {
    // The camera rides a few metres behind the followed vehicle: heard at full strength there.
    const float near = followed ? 12.0f : 6.0f;
    engine.voice = engineVoiceFor(model);
    engine.car = &car;
    engine.spatialBlend = 1.0f;
    engine.minDistance = near;
    // Under the music and the tyres rather than over them: the engine is there all the time.
    engine.idleVolume = 0.3f;
    engine.fullVolume = 0.6f;
    // Each call adds another VehicleSound, so voice a vehicle once. The wind and the ducking of
    // the music belong to the followed vehicle alone; opponents leave the music as it is.
    auto* ground = car.gameObject()->addComponent<VehicleSound>();
    ground->car = &car;
    ground->wind = followed;
    ground->musicDuck = followed ? 0.5f : 0.0f;
    ground->minDistance = near;
}

CarSoundSystem* fitEngineSound(GameObject* vehicle, VehicleModel model, bool followed) {
    // The controller has to be on the vehicle before this call: without it nothing is created and
    // the caller gets null.
    auto* car = vehicle ? vehicle->getComponent<CarController>() : nullptr;
    if (!car) return nullptr;
    auto* sound = GameObject::create("EngineSound", vehicle)->addComponent<EngineSound>();
    auto* drive = vehicle->addComponent<CarSoundSystem>();
    drive->CControl = car;
    drive->RC = sound;
    // The idle speed goes from the sound to the drive and the limiter from the drive back to the
    // sound, so both work with the same rev range.
    drive->idle = sound->idleRpm;
    sound->limiterRpm = drive->maxRPM;
    voiceVehicle(*sound, *car, model, followed);
    return drive;
}

void buildCameraViews(GameObject* follow, GameObject* buttonParent, const ui::Place& buttonPlace) {
    if (!follow) return;
    // `main` may be null when `follow` has no camera. The new views then use the fallback sky
    // colour and keep their default far plane.
    const Camera* main = follow->getComponent<Camera>();
    const Color sky = main ? main->backgroundColor : Color{0.5f, 0.68f, 0.86f, 1.0f};
    auto view = [&](const char* name) {
        GameObject* g = GameObject::create(name);
        // Waits inactive: the bonnet view mounts itself when first shown, on the vehicle driven then.
        g->setActive(false);
        auto* cam = g->addComponent<Camera>();
        cam->backgroundColor = sky;
        if (main) cam->farClipPlane = main->farClipPlane;
        return g;
    };
    GameObject* bonnet = view("BonnetCamera");
    bonnet->getComponent<Camera>()->fieldOfView = 70.0f;
    // The near plane is close because this camera sits just above the body, parts of which would
    // otherwise be cut away.
    bonnet->getComponent<Camera>()->nearClipPlane = 0.1f;
    bonnet->addComponent<BonnetCam>();
    GameObject* high = view("HighCamera");
    auto* chase = high->addComponent<CarCamera>();
    // The target is copied once, here. If `follow` has no CarCamera, the high view keeps its
    // default target until something else sets it.
    if (const auto* f = follow->getComponent<CarCamera>()) chase->target = f->target;
    chase->distance = 17.0f;
    chase->height = 9.0f;
    chase->lookHeight = 0.5f;

    auto* selecter = GameObject::create("CamSelecter")->addComponent<CamSelecter>();
    // The scene's own camera comes first and is left in the state it was in. The selecter is
    // created even without a button parent, so the list of views exists either way.
    selecter->camList = {follow, bonnet, high};
    if (buttonParent)
        ui::bind(ui::button("CamSelectButton", buttonParent, buttonPlace, "View"), selecter,
                 &CamSelecter::CamSelectButton__ChangeCam);
}

}  // namespace br
