#include "platform/vehicles/vehicle_figures.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"

namespace br {
namespace {

constexpr double kFrame = 1.0 / 60.0;

/// A fresh runtime with a long strip of asphalt along +Z and the tuned vehicle at its start.
struct Track {
    Runtime runtime;
    CarController* car = nullptr;

    Track(const FiguresVehicle& build, SurfaceKind surface) {
        // Tiles rather than one long box: no collider larger than it needs to be.
        for (int i = 0; i < 12; ++i) {
            GameObject* g = GameObject::create("Ground" + std::to_string(i));
            g->transform().setPosition({0.0f, -0.5f, -100.0f + 200.0f * static_cast<float>(i)});
            auto* box = g->addComponent<BoxCollider>();
            box->setSize({60.0f, 1.0f, 200.0f});
            box->surface = surface;
        }
        car = build(glm::vec3(0.0f));
        seconds(1.0);  // settle on the springs
    }
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) runtime.tick(kFrame);
    }
    float kmh() const { return car->forwardSpeed() * 3.6f; }
};

}  // namespace

VehicleFigures measureVehicleFigures(const VehiclePhysics& physics, float runSeconds,
                                     const SimpleVehicleDesc& model) {
    return measureVehicleFigures(
        [&](const glm::vec3& ground) {
            GameObject* v =
                buildSimpleVehicle(model, ground + glm::vec3(0.0f, restingHeight(model, 0.0f), 0.0f));
            auto* car = v->getComponent<CarController>();
            applyVehiclePhysics(*car, physics);
            return car;
        },
        runSeconds);
}

VehicleFigures measureVehicleFigures(const FiguresVehicle& build, float runSeconds, SurfaceKind surface) {
    VehicleFigures f;
    {
        Track t(build, surface);
        if (!t.car) return f;
        t.car->throttleInput = 1.0f;
        int lastGear = t.car->gear();
        const int frames = static_cast<int>(runSeconds / kFrame);
        for (int i = 1; i <= frames; ++i) {
            t.seconds(kFrame);
            const float kmh = t.kmh();
            const float time = static_cast<float>(i * kFrame);
            if (f.zeroTo30 < 0.0f && kmh >= 30.0f) f.zeroTo30 = time;
            if (f.zeroTo60 < 0.0f && kmh >= 60.0f) f.zeroTo60 = time;
            f.topSpeed = std::max(f.topSpeed, kmh);
            if (t.car->gear() > lastGear && lastGear >= 1) ++f.upshifts;
            lastGear = t.car->gear();
        }
    }
    for (bool neutral : {false, true}) {
        Track t(build, surface);
        if (!t.car) return f;
        t.car->heldGear = neutral ? 0 : t.car->drivetrain.gearbox.topGear();
        t.car->rollAt(80.0f / 3.6f);
        t.seconds(0.1);
        const float before = t.kmh();
        t.seconds(1.0);
        (neutral ? f.coastNeutral : f.coastTopGear) = before - t.kmh();
    }
    {
        Track t(build, surface);
        if (!t.car) return f;
        t.car->rollAt(100.0f / 3.6f);
        t.car->brakeInput = 1.0f;
        const float z = t.car->body()->position().z;
        for (int i = 0; i < 600 && t.car->forwardSpeed() > 0.05f; ++i) t.seconds(kFrame);
        f.brakingDistance = t.car->body()->position().z - z;
    }
    return f;
}

}  // namespace br
