// Hinges: a trailer joined to a towing body follows it, and lets go safely when the tow goes away.
#include <gtest/gtest.h>

#include "physics_helpers.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "support/world.h"

namespace br {
namespace {

// Sets up a kinematic tow that tests drive through its transform and a dynamic trailer behind it.
// The hinge has no connected body until a test sets one, so each test chooses when the two are
// joined.
class Hinges : public test::World {
  protected:
    Hinges() {
        tow = test::body("tow", {0, 0, 0}, test::Shape::Box);
        tow->getComponent<Rigidbody>()->setKinematic(true);
        trailer = test::body("trailer", {0, 0, -2.5f}, test::Shape::Box);
        trailer->getComponent<BoxCollider>()->setSize({1, 1, 3});
        hinge = trailer->addComponent<HingeJoint>();
        // In world space the anchor lies at z = -2.5 + 2 = -0.5, on the tow's rear face, so
        // joining them starts with no gap to close.
        hinge->setAnchor({0, 0, 2});  // a metre ahead of the trailer's front
        // With a vertical axis the trailer can swing left and right behind the tow.
        hinge->setAxis({0, 1, 0});
    }
    /// Drives the tow forward at 2 m/s for `s` seconds.
    void tow2(double s) {
        // Moves in steps of one frame, 60 to the second, so the tow travels instead of jumping:
        // 2.0 s gives 120 frames and 4 m.
        for (int i = 0; i < static_cast<int>(s * 60); ++i) {
            tow->transform().translate({0, 0, 2.0f / 60.0f}, true);
            frames(1);
        }
    }
    // Distance between the trailer's anchor and the tow's rear point. The offset is along world z,
    // which fits as long as the tow is not turned, and the tow must still exist.
    float anchorGap() {
        return glm::distance(trailer->transform().transformPoint({0, 0, 2}),
                             tow->transform().position() + glm::vec3(0, 0, -0.5f));
    }
    GameObject* tow;
    GameObject* trailer;
    HingeJoint* hinge;
};

TEST_F(Hinges, ConnectedTrailerFollowsTheTowAndKeepsTheAnchorTogether) {
    hinge->setConnectedBody(tow->getComponent<Rigidbody>());
    tow2(2.0);
    EXPECT_TRUE(hinge->holding());
    // The tow has gone 4 m, so a trailer that started at -2.5 should be at 1.5.
    EXPECT_NEAR(trailer->transform().position().z, 4.0f - 2.5f, 0.1f);
    EXPECT_LT(anchorGap(), 0.05f);
}

TEST_F(Hinges, CentreOfMassSetAfterConnectingDoesNotMoveTheHinge) {
    hinge->setConnectedBody(tow->getComponent<Rigidbody>());
    tow2(0.5);
    // The centres shift by about 0.64 m and 0.3 m. An anchor that moved along with either would
    // break the 0.05 m limit below.
    trailer->getComponent<Rigidbody>()->setCenterOfMass({0, -0.4f, 0.5f});
    tow->getComponent<Rigidbody>()->setCenterOfMass({0, 0.3f, 0});
    tow2(1.5);
    EXPECT_TRUE(hinge->holding());
    EXPECT_LT(anchorGap(), 0.05f);
}

TEST_F(Hinges, UnconnectedTrailerStaysWhereTheWorldHoldsIt) {
    tow2(2.0);
    EXPECT_TRUE(hinge->holding()) << "a hinge without a body holds to the world";
    EXPECT_NEAR(trailer->transform().position().z, -2.5f, 0.05f);
}

TEST_F(Hinges, DestroyingTheTowLetsTheTrailerGoForGood) {
    hinge->setConnectedBody(tow->getComponent<Rigidbody>());
    tow2(0.5);
    destroy(tow);
    frames(1);
    EXPECT_FALSE(hinge->holding());
    // Taken after the release, so the distance rolled is measured from where the trailer was let
    // go.
    float z = trailer->transform().position().z;
    trailer->getComponent<Rigidbody>()->setVelocity({0, 0, -1});
    seconds(1.0);
    // Falling back to holding the world, as a hinge that never had a body does, would pin the
    // trailer and stop the 1 m roll.
    EXPECT_FALSE(hinge->holding()) << "the connection ended with its body";
    EXPECT_NEAR(trailer->transform().position().z, z - 1.0f, 0.05f) << "rolls back freely";
}

TEST_F(Hinges, DeactivatedTrailerRejoinsWhenBack) {
    hinge->setConnectedBody(tow->getComponent<Rigidbody>());
    tow2(0.5);
    trailer->setActive(false);
    frames(1);
    EXPECT_FALSE(hinge->holding());
    // The connection is not set again, so the hinge must have remembered its body. Without
    // rejoining, the next 2 m of towing would show up as the gap.
    trailer->setActive(true);
    tow2(1.0);
    EXPECT_TRUE(hinge->holding());
    EXPECT_LT(anchorGap(), 0.05f);
}

TEST_F(Hinges, HingeWithoutABodyOnItsObjectSaysSo) {
    GameObject* loose = GameObject::create("loose");
    auto* h = loose->addComponent<HingeJoint>();
    h->setConnectedBody(tow->getComponent<Rigidbody>());
    seconds(0.2);
    EXPECT_FALSE(h->holding());
    // One message in total, although 0.2 s spans about ten physics steps.
    EXPECT_EQ(log.count("hinge on loose has no Rigidbody"), 1);
}

}  // namespace
}  // namespace br
