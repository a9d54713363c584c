// Colliders follow the body they are placed under.
#include <gtest/gtest.h>

#include "physics_helpers.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

class Colliders : public test::World {};

TEST_F(Colliders, AColliderMovedUnderABodyOrAwayFromItChangesBody) {
    GameObject* truck = test::body("truck", {0, 0, 0});
    GameObject* crate = test::staticBox("crate", {0, 0, 10}, {1, 1, 1});
    frames(2);
    ASSERT_EQ(crate->getComponent<Collider>()->attachedRigidbody(), nullptr);

    crate->setParent(truck);
    frames(2);
    EXPECT_EQ(crate->getComponent<Collider>()->attachedRigidbody(), truck->getComponent<Rigidbody>());
    RaycastHit hit;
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
    part->transform().setLocalPosition({0, 0, 10});
    frames(2);
    RaycastHit hit;
    ASSERT_TRUE(raycast({0, 5, 10}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.collider, part->getComponent<Collider>());
}

}  // namespace
}  // namespace br
