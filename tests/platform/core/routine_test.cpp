// Routines, delayed and repeated calls on game time.
#include <gtest/gtest.h>

#include <cmath>

#include "support/world.h"

namespace br {
namespace {

class Waiter : public Component {
  public:
    // Stays at -1 until the wait is over, which the tests use as "not done yet".
    int doneOnFrame = -1;
    int steps = 0;
    Routine waitOneSecond() {
        co_await wait(1.0);
        doneOnFrame = static_cast<int>(Time::frameCount());
    }
    Routine inner() {
        co_await nextFrame();
        ++steps;
        co_await nextFrame();
        ++steps;
    }
    // steps reads 1 and 2 during inner(), 3 as soon as it ends, and 13 once flag is set.
    Routine outer() {
        co_await inner();
        ++steps;
        co_await waitUntil([this] { return flag; });
        steps += 10;
    }
    bool flag = false;
};

class Routines : public test::World {
  protected:
    Waiter* make() {
        auto* g = GameObject::create("w");
        return g->addComponent<Waiter>();
    }
};

TEST_F(Routines, OneSecondWaitAt60FpsCompletesOnThe60thFrame) {
    auto* w = make();
    frames(1);
    int startFrame = static_cast<int>(Time::frameCount());
    w->startRoutine(w->waitOneSecond());
    // 59 frames of 1/60 s fall short of one second; the 60th completes it.
    frames(59);
    EXPECT_EQ(w->doneOnFrame, -1);
    frames(1);
    EXPECT_EQ(w->doneOnFrame, startFrame + 60);
}

TEST_F(Routines, AWaitOfNaNSecondsEndsOnTheNextFrameLikeAnInvokeOfNaN) {
    struct NaNWaiter : Component {
        bool done = false;
        Routine run() {
            // An ordered comparison with NaN is false, so a plain "now >= end" test would never
            // let this wait finish.
            co_await wait(std::nan(""));
            done = true;
        }
    };
    auto* w = GameObject::create("n")->addComponent<NaNWaiter>();
    w->startRoutine(w->run());
    frames(2);
    EXPECT_TRUE(w->done);
}

TEST_F(Routines, WaitHaltsAtTimeScaleZeroAndResumesAfter) {
    auto* w = make();
    w->startRoutine(w->waitOneSecond());
    frames(30);
    Time::setTimeScale(0.0f);
    // Ten seconds' worth of frames, none of which counts towards the wait while game time stands
    // still.
    frames(600);
    EXPECT_EQ(w->doneOnFrame, -1);
    Time::setTimeScale(1.0f);
    // Thirty of the sixty frames had passed before the halt; thirty more finish the wait and one
    // is spare.
    frames(31);
    EXPECT_NE(w->doneOnFrame, -1);
}

TEST_F(Routines, DeactivatingTheOwnerEndsTheRoutineDisablingTheComponentDoesNot) {
    auto* a = make();
    auto* b = make();
    a->startRoutine(a->waitOneSecond());
    b->startRoutine(b->waitOneSecond());
    a->gameObject()->setActive(false);
    b->setEnabled(false);
    frames(30);
    a->gameObject()->setActive(true);  // coming back does not revive the routine
    // 30 + 40 = 70 frames is past the one-second wait, so a would have finished too if its routine
    // had survived.
    frames(40);
    EXPECT_EQ(a->doneOnFrame, -1);
    EXPECT_NE(b->doneOnFrame, -1);
    EXPECT_EQ(rt().routineCount(), 0u);
}

TEST_F(Routines, DestroyedOwnerEndsTheRoutine) {
    auto* a = make();
    a->startRoutine(a->waitOneSecond());
    destroy(a->gameObject());
    frames(70);
    // A routine left behind would resume inside a component that is gone, so the runtime must no
    // longer hold it.
    EXPECT_EQ(rt().routineCount(), 0u);
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    auto* w = make();
    w->startRoutine(w->outer());
    // inner() waits for a frame before its first count, so starting alone changes nothing.
    EXPECT_EQ(w->steps, 0);
    frames(1);
    EXPECT_EQ(w->steps, 1);
    frames(1);
    EXPECT_EQ(w->steps, 3);  // inner's second step, then the outer's
    // outer() now hangs on flag, however many frames pass.
    frames(5);
    EXPECT_EQ(w->steps, 3);
    w->flag = true;
    frames(1);
    EXPECT_EQ(w->steps, 13);
}

TEST_F(Routines, StopRoutineEndsOnlyThatOne) {
    auto* w = make();
    RoutineId first = w->startRoutine(w->waitOneSecond());
    // Belongs to the same component as the stopped routine; its two counts show that stopping by
    // id left it alone.
    w->startRoutine(w->inner());
    w->stopRoutine(first);
    frames(70);
    EXPECT_EQ(w->doneOnFrame, -1);
    EXPECT_EQ(w->steps, 2);
}

// A routine that stops every routine of its owner and then ends on its own.
class SelfStopper : public Component {
  public:
    int ticks = 0;
    Routine stopAllThenEnd() {
        co_await nextFrame();
        // Called from inside one of the routines being stopped, which still has to run on to its
        // closing brace.
        stopAllRoutines();
    }
    Routine count() {
        // Has no end of its own, so it ticks until something stops it.
        for (;;) {
            co_await nextFrame();
            ++ticks;
        }
    }
};

TEST_F(Routines, StopAllStillWorksAfterARoutineStoppedAllAndEnded) {
    auto* s = GameObject::create("s")->addComponent<SelfStopper>();
    s->startRoutine(s->stopAllThenEnd());
    frames(2);
    s->startRoutine(s->count());
    frames(2);
    // Without this check the equality below would also hold for a routine that never ran.
    ASSERT_GT(s->ticks, 0);
    s->stopAllRoutines();
    int before = s->ticks;
    frames(3);
    EXPECT_EQ(s->ticks, before);
    EXPECT_EQ(rt().routineCount(), 0u);
}

TEST_F(Routines, InvokeAndRepeatingCallsRunOnGameTime) {
    auto* w = make();
    int once = 0, repeated = 0;
    w->invoke(
        "once", [&] { ++once; }, 0.5f);
    w->invokeRepeating(
        "tick", [&] { ++repeated; }, 1.0f, 1.0f);
    EXPECT_TRUE(w->isInvoking("tick"));
    seconds(0.5);
    EXPECT_EQ(once, 1);
    seconds(2.5);  // t = 3 s: calls at 1, 2 and 3
    EXPECT_EQ(repeated, 3);
    Time::setTimeScale(0.0f);
    frames(600);
    EXPECT_EQ(repeated, 3);
    Time::setTimeScale(1.0f);
    // The frozen frames added nothing, so game time goes from 3 s to 4 s and exactly one more call
    // falls due.
    seconds(1.0);
    EXPECT_EQ(repeated, 4);
    w->cancelInvoke("tick");
    // Asked without a name, it covers any pending call: "once" has already run and "tick" was just
    // cancelled.
    EXPECT_FALSE(w->isInvoking());
    seconds(3.0);
    EXPECT_EQ(repeated, 4);
    EXPECT_EQ(once, 1);
}

TEST_F(Routines, FixedStepsFollowScaledTime) {
    struct Counter : Component {
        int n = 0;
        void fixedUpdate() override { ++n; }
    };
    auto* c = GameObject::create("c")->addComponent<Counter>();
    seconds(1.0);
    // Steps of 0.02 s make 50 a second; one either way allows for where the frames fall.
    EXPECT_NEAR(c->n, 50, 1);
    Time::setTimeScale(0.0f);
    int before = c->n;
    frames(60);
    EXPECT_EQ(c->n, before);
    Time::setTimeScale(0.5f);
    seconds(1.0);
    // At half speed one second of frames is 0.5 s of game time, and 0.5 / 0.02 = 25 steps.
    EXPECT_NEAR(c->n - before, 25, 1);
}

}  // namespace
}  // namespace br
