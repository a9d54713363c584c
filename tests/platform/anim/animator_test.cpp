/*
 * Steps an Animator and a PoseDriver through simulated frames and checks which state wins, how
 * long it has run and how a part is posed. Parameters set on the Animator take effect at the next
 * frame, so a test sets them, runs frames and then reads the state. The PoseDriver follows the
 * Animator on the same object and moves an arm only while its track's state is current. Sampling
 * of keys is also tested alone, with no world.
 */
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "support/world.h"

namespace br::test {
namespace {

using Anim = World;
using Op = AnimatorCondition::Op;

TEST_F(Anim, StatesFollowTheirParametersAndTheClockRunsOnlyWhileEnabled) {
    auto* a = GameObject::create("who")->addComponent<Animator>();
    a->states = {{"Idle", {}},
                 {"Call", {{"call", Op::IsTrue, 0.0f}}},
                 {"Walk", {{"speed", Op::Greater, 0.1f}, {"grounded", Op::IsTrue, 0.0f}}}};
    // The first state whose conditions hold wins, so list order is priority: reorder for the test.
    std::swap(a->states[0], a->states[2]);  // Walk, Call, Idle
    // An empty condition list holds at once, so Idle works as the fallback only in last place;
    // ahead of Walk it would win in each frame.
    a->states[2].when.clear();
    frames(1);
    EXPECT_EQ(a->currentState(), "Idle");
    a->setFloat("speed", 2.0f);
    frames(1);
    EXPECT_EQ(a->currentState(), "Idle");  // not grounded
    a->setBool("grounded", true);
    // 30 frames of 1/60 s give 0.5 s: the frame that enters a state already counts towards its
    // clock.
    frames(30);
    EXPECT_EQ(a->currentState(), "Walk");
    EXPECT_NEAR(a->stateTime(), 0.5f, 1e-3f);
    a->setEnabled(false);
    frames(30);
    EXPECT_NEAR(a->stateTime(), 0.5f, 1e-3f);
    a->setEnabled(true);
    // Walk stands before Call, so its speed condition (above 0.1) has to fail before Call can win.
    a->setFloat("speed", 0.0f);
    a->setBool("call", true);
    frames(1);
    EXPECT_EQ(a->currentState(), "Call");
    EXPECT_NEAR(a->stateTime(), 1.0f / 60.0f, 1e-4f);  // a new state starts its clock again
    a->setInteger("n", 3);
    EXPECT_EQ(a->getInteger("n"), 3);
    EXPECT_FALSE(a->getBool("missing"));
}

TEST(PoseSample, InterpolatesLoopsAndHolds) {
    PoseTrack t;
    t.keys = {{0.0f, {0, 0, 0}, {}}, {1.0f, {90, 0, 0}, {0, 1, 0}}, {2.0f, {0, 0, 0}, {}}};
    // Looping wraps 2.5 over the 2 s track to 0.5, halfway to 90, hence 45. Without looping, times
    // outside the keys hold the nearest end; NaN gives 0 as well.
    struct Case {
        bool loop;
        float at;
        float x;
    } cases[] = {{true, 0.5f, 45.0f}, {true, 1.0f, 90.0f},  {true, 2.5f, 45.0f},
                 {false, 2.5f, 0.0f}, {false, -1.0f, 0.0f}, {true, std::nanf(""), 0.0f}};
    for (const Case& c : cases) {
        t.loop = c.loop;
        EXPECT_NEAR(PoseDriver::sample(t, c.at).euler.x, c.x, 1e-3f) << c.at << " " << c.loop;
    }
    EXPECT_NEAR(PoseDriver::sample(t, 0.5f).offset.y, 0.5f, 1e-4f);
}

TEST_F(Anim, APoseDriverMovesPartsInItsStateAndRestsThemOtherwise) {
    GameObject* body = GameObject::create("body");
    GameObject* arm = GameObject::create("arm", body);
    arm->transform().setLocalPosition({0.3f, 1.0f, 0.0f});
    auto* a = body->addComponent<Animator>();
    a->states = {{"Idle", {}}, {"Call", {{"call", Op::IsTrue, 0.0f}}}};
    std::swap(a->states[0], a->states[1]);
    auto* d = body->addComponent<PoseDriver>();
    d->tracks.push_back({"Call", arm, {{0.0f, {0, 0, 0}, {}}, {0.5f, {-120.0f, 0, 0}, {}}}, false});
    a->setBool("call", true);
    // The track ends at 0.5 s and doesn't loop, so at 1 s the arm holds the last key.
    seconds(1.0);
    const glm::quat want = Transform::quatFromEuler({-120.0f, 0.0f, 0.0f});
    // A quaternion and its negation are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_NEAR(std::abs(glm::dot(arm->transform().localRotation(), want)), 1.0f, 1e-4f);
    a->setBool("call", false);
    frames(1);
    EXPECT_NEAR(glm::angle(arm->transform().localRotation()), 0.0f, 1e-3f);
    // The keys have zero offsets, so the arm must still be where it was placed, not at the origin.
    EXPECT_EQ(arm->transform().localPosition(), glm::vec3(0.3f, 1.0f, 0.0f));
}

}  // namespace
}  // namespace br::test
