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
    // Declared first so that it exists before the constructor creates any objects; car points to
    // one of those objects and must not be used after the Track is gone.
    Runtime runtime;
    CarController* car = nullptr;

    Track(const FiguresVehicle& build, SurfaceKind surface) {
        // Tiles rather than one long box: no collider larger than it needs to be.
        for (int i = 0; i < 12; ++i) {
            GameObject* g = GameObject::create("Ground" + std::to_string(i));
            g->transform().setPosition({0.0f, -0.5f, -100.0f + 200.0f * static_cast<float>(i)});
            auto* box = g->addComponent<BoxCollider>();
            box->setSize({2.0f * kHalfWidth, 1.0f, 200.0f});
            box->surface = surface;
        }
        car = build(glm::vec3(0.0f));
        seconds(1.0);  // settle on the springs
    }
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) {
            holdTheLine();
            runtime.tick(kFrame);
        }
    }
    // Speed over the ground along the strip: a vehicle that slewed round or went over the edge does not
    // count its fall as speed.
    float kmh() const { return car->body()->velocity().z * 3.6f; }
    // Still on the strip, on its wheels.
    bool onStrip() const {
        const glm::vec3 p = car->body()->position();
        return std::abs(p.x) < kHalfWidth - 2.0f && p.y > -0.5f && car->transform().up().y > 0.5f;
    }

  private:
    static constexpr float kHalfWidth = 30.0f;
    // A test driver's hands on the wheel: back towards the strip's middle line and straight along it. A
    // truck driving its rear wheels on soft ground at full throttle slews round without them.
    void holdTheLine() {
        const glm::vec3 p = car->body()->position(), f = car->transform().forward();
        const float heading = std::atan2(f.x, f.z);
        const float wanted = -std::clamp(0.1f * p.x, -0.3f, 0.3f);
        const float yawRate = car->body()->angularVelocity().y;
        car->steerInput = std::clamp(3.0f * (wanted - heading) - 0.5f * yawRate, -1.0f, 1.0f);
    }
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
        for (int i = 1; i <= frames && t.onStrip(); ++i) {
            t.seconds(kFrame);
            const float kmh = t.kmh();
            const float time = static_cast<float>(i * kFrame);
            if (f.zeroTo30 < 0.0f && kmh >= 30.0f) f.zeroTo30 = time;
            if (f.zeroTo60 < 0.0f && kmh >= 60.0f) f.zeroTo60 = time;
            f.topSpeed = std::max(f.topSpeed, kmh);
            if (t.car->gear() > lastGear && lastGear >= 1) ++f.upshifts;
            lastGear = t.car->gear();
        }
        f.leftTheStrip = f.leftTheStrip || !t.onStrip();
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
        f.leftTheStrip = f.leftTheStrip || !t.onStrip();
    }
    {
        Track t(build, surface);
        if (!t.car) return f;
        t.car->rollAt(100.0f / 3.6f);
        t.car->brakeInput = 1.0f;
        const float z = t.car->body()->position().z;
        for (int i = 0; i < 600 && t.car->forwardSpeed() > 0.05f && t.onStrip(); ++i) t.seconds(kFrame);
        f.brakingDistance = t.car->body()->position().z - z;
        f.leftTheStrip = f.leftTheStrip || !t.onStrip();
    }
    return f;
}

}  // namespace br
