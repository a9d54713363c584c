// The follow camera: behind and above the vehicle, finding it by itself, and still once disabled.
#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_camera.h"
#include "support/world.h"
#include "vehicle_helpers.h"

namespace br {
namespace {

// Checks the follow camera against a standing and a driving truck. The fixture builds ground,
// truck and camera but never tells the camera what to follow, so the first frame has to find it.
// That is why each test runs one frame before anything else. Distances are taken along world z,
// the direction the truck faces and drives.
class CarCameras : public test::World {
  protected:
    CarCameras() {
        test::flatGround();
        car = test::standingTruck();
        cam = GameObject::create("camera")->addComponent<CarCamera>();
    }
    CarController* car;
    CarCamera* cam;
};

TEST_F(CarCameras, FindsTheCarAndSitsBehindAndAboveLookingAtIt) {
    frames(1);
    ASSERT_EQ(cam->target.get(), car->gameObject());
    glm::vec3 c = cam->transform().position();
    glm::vec3 t = car->transform().position();
    EXPECT_NEAR(c.z, t.z - cam->distance, 1e-3f);
    EXPECT_NEAR(c.y, t.y + cam->height, 1e-3f);
    glm::vec3 look = glm::normalize(t + glm::vec3(0, cam->lookHeight, 0) - c);
    // For unit vectors, a dot product above 0.9999 means the two directions are less than one
    // degree apart.
    EXPECT_GT(glm::dot(cam->transform().forward(), look), 0.9999f);
}

// A wall (or a dune, or a tree) between the vehicle and where the camera would stand: the camera comes
// in front of it, still looking at the vehicle, instead of showing the inside of the wall.
TEST_F(CarCameras, ComesInFrontOfAWallBehindTheCar) {
    GameObject* wall = GameObject::create("Wall");
    wall->transform().setPosition({0.0f, 3.0f, -5.0f});
    wall->addComponent<BoxCollider>()->setSize({20.0f, 12.0f, 1.0f});
    frames(1);
    seconds(1.0);
    const glm::vec3 c = cam->transform().position();
    EXPECT_GT(c.z, -5.0f + 0.5f + 0.3f) << "on the car's side of the wall, with room to spare";
    EXPECT_LT(c.z, car->transform().position().z) << "still behind the car";
    const glm::vec3 look = glm::normalize(car->transform().position() + glm::vec3(0, cam->lookHeight, 0) - c);
    EXPECT_GT(glm::dot(cam->transform().forward(), look), 0.999f);
    wall->setActive(false);
    seconds(3.0);
    EXPECT_NEAR(cam->transform().position().z, car->transform().position().z - cam->distance, 0.2f)
        << "back in its place once the way is clear";
}

// A load in the bed, a cone or a trailer moves: the camera looks past loose bodies rather than come in
// to them (and into the truck that carries them).
TEST_F(CarCameras, LooksPastALooseBodyBehindTheCar) {
    GameObject* crate = GameObject::create("Crate");
    crate->transform().setPosition({0.0f, 2.0f, -3.0f});
    crate->addComponent<BoxCollider>()->setSize(glm::vec3(1.5f));
    crate->addComponent<Rigidbody>()->setMass(25.0f);
    frames(1);
    seconds(1.0);
    EXPECT_NEAR(cam->transform().position().z, car->transform().position().z - cam->distance, 0.2f);
}

TEST_F(CarCameras, FollowsTheCarAsItDrives) {
    frames(1);
    car->throttleInput = 1.0f;
    seconds(4.0);
    glm::vec3 c = cam->transform().position();
    glm::vec3 t = car->transform().position();
    ASSERT_GT(t.z, 20.0f);
    EXPECT_LT(c.z, t.z - 0.5f * cam->distance) << "behind";
    EXPECT_GT(c.z, t.z - 2.0f * cam->distance) << "keeping up";
}

TEST_F(CarCameras, DisabledCameraStaysWhereItIs) {
    frames(1);
    cam->setEnabled(false);
    glm::vec3 before = cam->transform().position();
    car->throttleInput = 1.0f;
    seconds(2.0);
    EXPECT_EQ(cam->transform().position(), before);
}

}  // namespace
}  // namespace br
