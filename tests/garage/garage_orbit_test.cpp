// The garage camera: drags turn it with momentum, pitch stays within its limits, pinch and wheel zoom at
// their rates, presses that start over the interface are ignored and the view survives a restart.
#include "garage/garage_orbit.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/services/application.h"
#include "platform/ui/input.h"
#include "support/world.h"

namespace br {
namespace {

class Orbit : public test::World {
  protected:
    explicit Orbit(std::string platform = "desktop") : World(std::move(platform)) {}
    void build() {
        addScene("Garage", [this](Scene&) {
            GameObject* pivot = GameObject::create("Pivot");
            GameObject* cam = GameObject::create("mainCamera", pivot);
            zoom = cam->addComponent<PinchZoom>();
            orbit = cam->addComponent<garageOrbit>();
            orbit->target = pivot;
            orbit->touchZoom = zoom;
            orbit->defaultAngle = {10.0f, 30.0f, 0.0f};
            orbit->distance = 6.0f;
        });
        loadNow("Garage");
    }
    /// One physics step (the fixed step is 0.02 s; a frame of 1/50 s runs exactly one).
    void step() { frames(1, 50); }
    void touches(std::vector<Touch> t) { Input::setTouches(std::move(t)); }

    garageOrbit* orbit = nullptr;
    PinchZoom* zoom = nullptr;
};

class PhoneOrbit : public Orbit {
  protected:
    PhoneOrbit() : Orbit("android") {}
};

TEST_F(Orbit, AFastMouseDragKeepsTurningAndSlowsByTwiceTheStepEachStep) {
    build();
    step();
    EXPECT_FLOAT_EQ(orbit->pitch(), 10.0f);
    EXPECT_FLOAT_EQ(orbit->yaw(), 30.0f);
    Input::setMouseButton(0, true);
    Input::setAxis("Mouse X", 1.0f);  // 120 * 1 * 0.02 = 2.4 degrees per step added
    step();
    Input::setMouseButton(0, false);
    Input::setAxis("Mouse X", 0.0f);
    const float v0 = orbit->velocity().x;
    EXPECT_NEAR(v0, 2.4f * (1.0f - 0.04f), 1e-5f);  // the step's own decay already applied
    float yaw = orbit->yaw();
    for (int i = 0; i < 5; ++i) {
        float before = orbit->velocity().x;
        step();
        EXPECT_NEAR(orbit->yaw() - yaw, before, 1e-4f);  // still turning after the release
        EXPECT_NEAR(orbit->velocity().x, before * (1.0f - 0.02f * 2.0f), 1e-5f);
        yaw = orbit->yaw();
    }
}

TEST_F(Orbit, PitchStaysWithinItsLimitsAndClampAngleWrapsOnce) {
    build();
    Input::setMouseButton(0, true);
    for (float dir : {-1.0f, 1.0f}) {
        Input::setAxis("Mouse Y", dir * 20.0f);
        for (int i = 0; i < 60; ++i) {
            step();
            EXPECT_GE(orbit->pitch(), -20.0f);
            EXPECT_LE(orbit->pitch(), 80.0f);
        }
        EXPECT_FLOAT_EQ(orbit->pitch(), dir < 0 ? 80.0f : -20.0f);
    }
    struct Case {
        float in, out;
    };
    for (Case c : {Case{-370.0f, -10.0f}, Case{370.0f, 10.0f}, Case{90.0f, 80.0f}, Case{-725.0f, -20.0f}})
        EXPECT_FLOAT_EQ(garageOrbit::ClampAngle(c.in, -20.0f, 80.0f), c.out) << c.in;
}

TEST_F(Orbit, TheWheelZoomsOnTheDesktopAtOneTenthOfThePinchRate) {
    build();
    step();  // no stored distance: the target starts at the nearest allowed one
    EXPECT_FLOAT_EQ(orbit->targetDistance(), 0.5f);
    Input::setAxis("Mouse ScrollWheel", -1.0f);
    step();
    Input::setAxis("Mouse ScrollWheel", 0.0f);
    EXPECT_FLOAT_EQ(orbit->targetDistance(), 5.5f);  // 5 units per wheel unit
    const float d = orbit->distance;
    step();
    EXPECT_NEAR(orbit->distance, d + (5.5f - d) * 0.02f * 0.5f, 1e-5f);
}

TEST_F(PhoneOrbit, APinchTogetherBringsTheCameraCloserAtTheDeviceRate) {
    prefs().setFloat("DISTANCE", 10.0f);
    build();
    // Fingers 320 px apart come 20 px closer: touchWhell 20, target 10 - 0.05 * 20 = 9.
    touches({{0, {500, 300}, {10, 0}, TouchPhase::Moved}, {1, {800, 300}, {-10, 0}, TouchPhase::Moved}});
    step();
    EXPECT_FLOAT_EQ(zoom->touchWhell, 20.0f);
    EXPECT_FLOAT_EQ(orbit->targetDistance(), 9.0f);
    const float d = orbit->distance;
    touches({});
    step();
    EXPECT_FLOAT_EQ(zoom->touchWhell, 0.0f);
    EXPECT_NEAR(orbit->distance, d + (9.0f - d) * 0.02f * 5.0f, 1e-4f);
}

TEST_F(PhoneOrbit, TouchesThatStartOverTheInterfaceAreIgnored) {
    build();
    GameObject* bar = GameObject::create("ItemBar");
    auto* l = bar->addComponent<RectLayout>();
    l->anchor = {0.5f, 0.0f};
    l->offset = {0.0f, 60.0f};
    l->size = {1280.0f, 120.0f};  // the bottom 120 px
    bar->addComponent<Image>()->color = {0, 0, 0, 0.5f};
    step();
    // A finger that went down on the bar does not turn the camera, even once it slides off it.
    touches({{0, {640, 60}, {0, 0}, TouchPhase::Began}});
    step();
    touches({{0, {700, 300}, {60, 240}, TouchPhase::Moved}});
    step();
    EXPECT_FLOAT_EQ(orbit->velocity().x, 0.0f);
    // One that went down on the 3D view does: 50 px * 0.002.
    touches({{1, {640, 400}, {0, 0}, TouchPhase::Began}});
    step();
    touches({{1, {690, 400}, {50, 0}, TouchPhase::Moved}});
    step();
    EXPECT_NEAR(orbit->velocity().x, 0.1f * (1.0f - 0.04f), 1e-5f);

    // Two fingers resting on the interface leave the pinch at its last value.
    zoom->touchWhell = 7.0f;
    touches({{2, {100, 60}, {0, 0}, TouchPhase::Began}, {3, {900, 60}, {0, 0}, TouchPhase::Began}});
    step();
    touches({{2, {100, 60}, {5, 0}, TouchPhase::Moved}, {3, {900, 60}, {-5, 0}, TouchPhase::Moved}});
    step();
    EXPECT_FLOAT_EQ(zoom->touchWhell, 7.0f);
}

TEST_F(Orbit, TheViewIsSavedOnClosingAndRestoredOnOpening) {
    build();
    Input::setMouseButton(0, true);
    Input::setAxis("Mouse X", 1.0f);
    Input::setAxis("Mouse ScrollWheel", -1.0f);
    step();
    Input::reset();
    const float pitch = orbit->pitch(), yaw = orbit->yaw(), dist = orbit->targetDistance();
    orbit->gameObject()->setActive(false);
    EXPECT_FLOAT_EQ(prefs().getFloat("XAIX"), pitch);
    EXPECT_FLOAT_EQ(prefs().getFloat("YAIX"), yaw);
    EXPECT_FLOAT_EQ(prefs().getFloat("DISTANCE"), dist);
    loadNow("Garage");
    step();
    EXPECT_FLOAT_EQ(orbit->pitch(), pitch);
    EXPECT_FLOAT_EQ(orbit->yaw(), yaw);
    EXPECT_FLOAT_EQ(orbit->targetDistance(), dist);
    EXPECT_EQ(Application::targetFrameRate(), 60);
}

TEST_F(Orbit, ResumingPicksUpFromWhereverTheCameraWasLeft) {
    prefs().setFloat("DISTANCE", 6.0f);
    build();
    step();
    orbit->setOrbiting(false);
    // Something else (the shop's easing) puts the camera 4 m out, up and to the left, looking in.
    Transform& cam = orbit->transform();
    cam.setLocalPosition(Transform::quatFromEuler({30.0f, -60.0f, 0.0f}) * glm::vec3(0.0f, 0.0f, -4.0f));
    const glm::vec3 left = cam.localPosition();
    step();
    EXPECT_EQ(cam.localPosition(), left);  // not orbiting: left alone
    orbit->setOrbiting(true);
    step();
    EXPECT_NEAR(orbit->pitch(), 30.0f, 1e-3f);
    EXPECT_NEAR(orbit->yaw(), -60.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(cam.localPosition(), left), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace br
