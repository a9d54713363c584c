// The follow camera: behind and above the vehicle, finding it by itself, and still once disabled.
#include <gtest/gtest.h>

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
