// The frame: bad frame times and hooks that change the hook list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/world.h"

namespace br {
namespace {

struct FixedCounter : Component {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

class Frame : public test::World {};

TEST_F(Frame, ABadFrameTimeIsTreatedAsNoTimeAndTheClockKeepsRunning) {
    auto* c = GameObject::create("c")->addComponent<FixedCounter>();
    frames(1);
    // Neither value may reach the clock: a sum that has become NaN or infinite stays so, whatever
    // later frames add.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        rt().tick(bad);
        EXPECT_TRUE(std::isfinite(Time::time()));
        EXPECT_TRUE(std::isfinite(Time::deltaTime()));
    }
    int before = c->steps;
    frames(60);
    EXPECT_GE(c->steps - before, 49);  // one second of 0.02 s steps
}

TEST_F(Frame, AHookThatRemovesItselfDoesNotSkipTheNextOne) {
    std::vector<std::string> ran;
    // Captured by reference, because the id is known only when addHook returns, after the hook has
    // been built.
    int first = 0;
    first = rt().addHook(Phase::Render, [&] {
        ran.push_back("first");
        // Shortens the list while this phase is being run; a plain loop by index would then step
        // over "second".
        rt().removeHook(first);
    });
    rt().addHook(Phase::Render, [&] { ran.push_back("second"); });
    frames(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "second"}));
}

}  // namespace
}  // namespace br
