// Cameras, materials and renderers as plain data: which camera is the main one, where it looks, and how
// a shared material's colour reaches every renderer holding it.
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "support/world.h"

namespace br {
namespace {

class Cameras : public test::World {};

// The main camera is looked up afresh after each change, so no camera has to be told that it
// gained or lost the role.
TEST_F(Cameras, MainIsTheEnabledActiveCameraOfHighestPriority) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* low = GameObject::create("low")->addComponent<Camera>();
    auto* high = GameObject::create("high")->addComponent<Camera>();
    high->priority = 5;
    auto* tie = GameObject::create("tie")->addComponent<Camera>();
    tie->priority = 5;
    EXPECT_EQ(Camera::main(), high);  // ties go to the first in hierarchy order

    // Disabling the component and deactivating its object both take a camera out of the choice,
    // and enabling it again restores its claim.
    high->setEnabled(false);
    EXPECT_EQ(Camera::main(), tie);
    tie->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), low);
    high->setEnabled(true);
    EXPECT_EQ(Camera::main(), high);
}

TEST_F(Cameras, ScreenAndWorldAgreeOnLeftRightUpAndDepth) {
    auto* cam = GameObject::create("cam")->addComponent<Camera>();
    cam->transform().setPosition({1, 2, 3});
    cam->transform().setEulerAngles({0, 90, 0});  // looking along +X; +Z is then on the left
    const glm::vec2 screen{1280, 720};

    Ray centre = cam->screenPointToRay(screen * 0.5f, screen);
    EXPECT_NEAR(glm::distance(centre.direction, glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
    // Rays start on the near plane, not at the eye, hence the clip distance added to the camera's
    // x of 1.
    EXPECT_NEAR(centre.origin.x, 1.0f + cam->nearClipPlane, 1e-3f);

    glm::vec3 ahead = cam->worldToScreenPoint({11, 2, 3}, screen);
    EXPECT_NEAR(ahead.x, 640.0f, 0.5f);
    EXPECT_NEAR(ahead.y, 360.0f, 0.5f);
    // z is the distance along the view in world units, 11 - 1 = 10, not a normalised depth.
    EXPECT_NEAR(ahead.z, 10.0f, 1e-3f);
    // With this yaw, right is -Z, so the point tested next is about (11, 2, 2).
    glm::vec3 right = cam->transform().right();
    glm::vec3 onRight = cam->worldToScreenPoint(glm::vec3(11, 2, 3) + right, screen);
    glm::vec3 above = cam->worldToScreenPoint({11, 3, 3}, screen);
    EXPECT_GT(onRight.x, 660.0f);  // not mirrored
    // Screen y grows upwards from the bottom: a point 1 m higher lands above the centre's 360.
    EXPECT_GT(above.y, 380.0f);
    // This point is 10 m behind the camera; the negative z is what tells it from one in front.
    EXPECT_LT(cam->worldToScreenPoint({-9, 2, 3}, screen).z, 0.0f);

    // A ray through a projected point passes through the point again.
    Ray back = cam->screenPointToRay(glm::vec2(onRight), screen);
    glm::vec3 p = glm::vec3(11, 2, 3) + right;
    // Projecting the point onto the ray gives the distance to the ray's nearest point, which must
    // be the point itself.
    float along = glm::dot(p - back.origin, back.direction);
    EXPECT_LT(glm::distance(back.getPoint(along), p), 1e-3f);
}

class Materials : public test::World {};

TEST_F(Materials, ColourChangeShowsOnEveryRendererSharingTheMaterial) {
    auto body = std::make_shared<Material>("body", Color::red());
    auto* a = GameObject::create("a")->addComponent<MeshRenderer>();
    auto* b = GameObject::create("b")->addComponent<MeshRenderer>();
    auto* plain = GameObject::create("plain")->addComponent<MeshRenderer>();
    a->sharedMaterial = body;
    b->sharedMaterial = body;
    EXPECT_EQ(a->drawColor(), Color::red());

    // Writing the main colour by its property name changes the same value that color() returns,
    // and both renderers see it through the shared pointer.
    body->setColor("_Color", Color{0.2f, 0.4f, 0.6f, 1.0f});
    EXPECT_EQ(b->drawColor(), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
    EXPECT_EQ(body->getColor(Material::kMainColor), body->color());
    EXPECT_EQ(plain->drawColor(), Color::white());

    // A property that was never set reads as white, so hasProperty is needed to tell it from one
    // set to white.
    EXPECT_FALSE(body->hasProperty("_EmissionColor"));
    EXPECT_EQ(body->getColor("_EmissionColor"), Color::white());
    body->setColor("_EmissionColor", Color::green());
    EXPECT_EQ(body->getColor("_EmissionColor"), Color::green());
    EXPECT_EQ(body->color(), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
}

}  // namespace
}  // namespace br
