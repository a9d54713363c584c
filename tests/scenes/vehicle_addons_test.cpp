// A truck fitted with its add-ons: the drivetrain parts follow the suspension, and a hard hit on the body
// raises one damage event.
#include "scenes/vehicle_addons.h"

#include <gtest/gtest.h>

#include "../platform/vehicles/vehicle_helpers.h"
#include "platform/physics/rigidbody.h"
#include "support/world.h"
#include "vehicle/body_addons.h"
#include "vehicle/drivetrain_helpers.h"

namespace br {
namespace {

using FittedTruck = test::World;

// The drivetrain parts are checked against the live positions of their own ends, at rest and again
// in motion, so the test holds for whatever ride height and track the truck settles at.
TEST_F(FittedTruck, SpringsAndAxleSpanTheWheelsAsTheSuspensionMoves) {
    test::flatGround();
    CarController* car = test::standingTruck();
    GameObject* truck = car->gameObject();
    fitVehicleAddons(truck);
    seconds(1.0);
    ASSERT_NE(GameObject::find("CAR_BONNET"), nullptr);
    auto* spring = GameObject::find("SpringFL")->getComponent<SuspensionSystem>();
    ASSERT_NE(spring, nullptr);
    // A span near zero would also match a scale near zero, so the ends must first be more than 5
    // cm apart for the scale check to mean anything.
    const float span =
        glm::distance(spring->UP->transform().position(), spring->DOWN->transform().position());
    EXPECT_GT(span, 0.05f);
    EXPECT_NEAR(spring->SPRING->transform().localScale().y, span / kStretchUnit, 1e-3f);
    auto* axle = GameObject::find("RearAxle")->getComponent<Differential>();
    const float track =
        glm::distance(axle->LEFT->transform().position(), axle->RIGHT->transform().position());
    EXPECT_NEAR(axle->SPRING->transform().localScale().x, track / kStretchUnit, 1e-3f);
    // The housing is drawn halfway between the rear wheels.
    const glm::vec3 mid = 0.5f * (axle->LEFT->transform().position() + axle->RIGHT->transform().position());
    EXPECT_NEAR(glm::distance(axle->CENTER->transform().position(), mid), 0.0f, 0.02f);

    // Drop the truck onto its springs: they shorten and the parts follow every frame.
    truck->getComponent<Rigidbody>()->setVelocity({0.0f, -2.5f, 0.0f});
    // Starting from the settled span means the last check passes only if some frame brought the
    // ends more than 1 cm closer than at rest.
    float shortest = span;
    for (int i = 0; i < 15; ++i) {
        frames(1);
        const float now =
            glm::distance(spring->UP->transform().position(), spring->DOWN->transform().position());
        shortest = std::min(shortest, now);
        EXPECT_NEAR(spring->SPRING->transform().localScale().y, now / kStretchUnit, 1e-3f) << "frame " << i;
    }
    EXPECT_LT(shortest, span - 0.01f);
}

TEST_F(FittedTruck, DrivingIntoAWallAtFiftyRaisesDamage) {
    test::flatGround();
    GameObject* wall = GameObject::create("Wall");
    // With the box centred on the object, its near face stands at z = 11.5 and its lower edge at y
    // = 0.
    wall->transform().setPosition({0.0f, 1.5f, 12.0f});
    wall->addComponent<BoxCollider>()->setSize({20.0f, 3.0f, 1.0f});
    CarController* car = test::standingTruck();
    fitVehicleAddons(car->gameObject());
    std::vector<float> hits;
    CarDamage::_OnDamage().add(this, [&](float d) { hits.push_back(d); });
    frames(10);
    // 14 m/s is 14 * 3.6 = 50.4 km/h. The speed is set on the body directly, so no run-up is
    // needed, and 1.5 s at that speed would cover 21 m, beyond the wall.
    car->gameObject()->getComponent<Rigidbody>()->setVelocity({0.0f, 0.0f, 14.0f});
    seconds(1.5);
    // This has to stop the test when nothing was recorded, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(hits.empty()) << "a 50 km/h hit on the body counts";
    EXPECT_GE(hits.front(), CarDamage::kMinImpact);
    EXPECT_LE(hits.front(), 15.0f);
}

}  // namespace
}  // namespace br
