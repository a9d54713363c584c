// Colliders follow the body they are placed under.
#include <gtest/gtest.h>

#include "physics_helpers.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

// Adds nothing to test::World; it gives these tests a suite name of their own. GoogleTest builds a
// new fixture object for each test.
class Colliders : public test::World {};

TEST_F(Colliders, AColliderMovedUnderABodyOrAwayFromItChangesBody) {
    GameObject* truck = test::body("truck", {0, 0, 0});
    GameObject* crate = test::staticBox("crate", {0, 0, 10}, {1, 1, 1});
    frames(2);
    // Starting without a body is a precondition: the later checks mean a change only if the crate
    // was unattached here.
    ASSERT_EQ(crate->getComponent<Collider>()->attachedRigidbody(), nullptr);

    crate->setParent(truck);
    frames(2);
    EXPECT_EQ(crate->getComponent<Collider>()->attachedRigidbody(), truck->getComponent<Rigidbody>());
    RaycastHit hit;
    // The ray runs down at z = 10, far from the truck's own collider at the origin, so only the
    // crate can answer. Its top is at y = 0.5, 4.5 m below the start and within the 10 m reach.
    ASSERT_TRUE(raycast({0, 5, 10}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.rigidbody(), truck->getComponent<Rigidbody>());

    crate->setParent(nullptr);
    frames(2);
    EXPECT_EQ(crate->getComponent<Collider>()->attachedRigidbody(), nullptr);
    ASSERT_TRUE(raycast({0, 5, 10}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(Colliders, AChildColliderMovedOnItsBodyIsHitWhereItNowIs) {
    GameObject* truck = test::body("truck", {0, 0, 0});
    GameObject* part = GameObject::create("part", truck);
    part->transform().setLocalPosition({0, 0, 5});
    part->addComponent<BoxCollider>();
    frames(2);
    // The box was first placed at z = 5, so a stale pose would leave the ray at z = 10 with
    // nothing to hit.
    part->transform().setLocalPosition({0, 0, 10});
    frames(2);
    RaycastHit hit;
    ASSERT_TRUE(raycast({0, 5, 10}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.collider, part->getComponent<Collider>());
}

TEST_F(Colliders, AQuerySeesWhatGameCodeMovedWithoutAStepBetween) {
    // Static colliders under plain parents: a write to the parent, the grandparent or a re-parenting
    // moves them for the very next ray.
    GameObject* grand = GameObject::create("grand");
    GameObject* parent = GameObject::create("parent", grand);
    GameObject* post = test::staticBox("post", {0, 1, 0}, {1, 2, 1});
    post->setParent(parent);
    // The last frame of this test. From here on each ray has to pick up the transform writes by
    // itself.
    frames(1);
    RaycastHit hit;
    // Drops a ray from y = 10 onto the given spot; the post's top at y = 2 is 8 m down. The
    // collider is compared only after a hit, and hit is overwritten by each call.
    auto hitsPostAt = [&](glm::vec3 x) {
        return raycast(x + glm::vec3(0, 10, 0), {0, -1, 0}, 20.0f, hit) &&
               hit.collider == post->getComponent<Collider>();
    };
    ASSERT_TRUE(hitsPostAt({0, 0, 0}));
    parent->transform().setLocalPosition({5, 0, 0});
    EXPECT_TRUE(hitsPostAt({5, 0, 0}));
    // The old place must be empty too, so the post has moved rather than being found in both
    // places.
    EXPECT_FALSE(hitsPostAt({0, 0, 0}));
    // A quarter turn about y carries +x to -z, so the post at x = 5 under the parent swings to z =
    // -5.
    grand->transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    EXPECT_TRUE(hitsPostAt({0, 0, -5}));
    GameObject* elsewhere = GameObject::create("elsewhere");
    elsewhere->transform().setPosition({-20, 0, 0});
    // The local pose is still (0, 1, 0), which puts the post at x = -20. Keeping the world pose
    // would leave it at z = -5 and the ray would miss.
    post->setParent(elsewhere, false);  // keeps its local pose under the new parent
    EXPECT_TRUE(hitsPostAt({-20, 0, 0}));
}

TEST_F(Colliders, ABodyAddedOrRemovedAboveCollidersTakesThemAlongOrLetsThemGo) {
    GameObject* cart = GameObject::create("cart");
    GameObject* crate = test::staticBox("crate", {0, 0.5f, 0}, {1, 1, 1});
    crate->setParent(cart);
    frames(2);
    Collider* c = crate->getComponent<Collider>();
    ASSERT_EQ(c->attachedRigidbody(), nullptr);

    // The body arrives on the parent after the crate's collider already exists, so that same
    // collider has to be attached afterwards.
    auto* body = cart->addComponent<Rigidbody>();
    frames(1);
    EXPECT_EQ(c->attachedRigidbody(), body);
    RaycastHit hit;
    ASSERT_TRUE(raycast({0, 5, 0}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.rigidbody(), body);

    // Disabling the body must release the collider without removing it: the ray below still hits
    // the crate, now with no body.
    body->setEnabled(false);
    frames(1);
    EXPECT_EQ(c->attachedRigidbody(), nullptr);
    ASSERT_TRUE(raycast({0, 5, 0}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

}  // namespace
}  // namespace br
