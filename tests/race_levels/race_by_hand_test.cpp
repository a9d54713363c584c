// A race driven as a player drives it, with the keys only (W, S, A, D, R): a hand on the keyboard that
// steers for a point a little way up the course. Every checkpoint counts once and in order; one gone round
// instead of through counts nothing, and nor does any gate after it until the reset button has put the
// car back at the last one passed and the car has gone through the missed one. Tens of seconds of racing,
// so it runs with the other whole races (label "races").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/racing/course_line.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_statistics.h"
#include "platform/ui/input.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "support/world.h"

namespace br {
namespace {

class RaceByHand : public test::World {
  protected:
    RaceByHand() { registerScenes(rt().scenes()); }

    RaceManager& race() { return *find("RaceManager")->getComponent<RaceManager>(); }
    // Held by handle: the car is put away once it has finished.
    GameObject* car() { return you().gameObject(); }
    RaceStatistics& you() { return *player_.get(); }

    /// One frame of the hand on the keys: gas up to a speed that suits the bend ahead, steering for a
    /// point 14 m up the course.
    void drive() {
        const CourseLine& course = race().course;
        GameObject* c = car();
        const glm::vec3 at = c->transform().position();
        const float s = course.along(at);
        const glm::vec3 aim = course.pointAt(s + 14.0f) - at;
        const glm::vec3 fwd = c->transform().forward();
        const float turn = std::atan2(fwd.x * aim.z - fwd.z * aim.x, fwd.x * aim.x + fwd.z * aim.z);
        const float bend = 1.0f - glm::dot(course.directionAt(s), course.directionAt(s + 30.0f));
        const float want = bend > 0.3f ? 9.0f : 15.0f;
        const float speed = glm::length(c->getComponent<Rigidbody>()->velocity());
        // A negative turn has the aim on the car's right (+X of a car facing +Z): D.
        Input::setKey(KeyCode::D, turn < -0.05f);
        Input::setKey(KeyCode::A, turn > 0.05f);
        Input::setKey(KeyCode::W, speed < want);
        Input::setKey(KeyCode::S, speed > want + 4.0f);
        frames(1);
    }
    /// Drives until `done` or `limit` seconds of game time have passed.
    template <class F>
    bool driveUntil(F done, double limit) {
        const double end = Time::time() + limit;
        while (Time::time() < end) {
            if (done()) return true;
            drive();
        }
        return done();
    }
    Handle<RaceStatistics> player_;

    void tap(KeyCode key) {
        for (KeyCode k : {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D}) Input::setKey(k, false);
        Input::setKey(key, true);
        frames(1);
        Input::setKey(key, false);
        frames(1);
    }
};

TEST_F(RaceByHand, EveryCheckpointCountsOnceAndInOrderAndOneGoneRoundDoesNot) {
    SaveData::Instance().setModeID(modes::kRace);
    SaveData::Instance().RacingTrakCurrentLevel = 0;
    loadNow("Racing");
    frames(1);
    RaceManager& m = race();
    player_ = m.player();
    ASSERT_NE(m.player(), nullptr);
    ASSERT_EQ(m.laps, 1);
    const int gates = static_cast<int>(m.checkpoints.size());
    ASSERT_GE(gates, 4);
    std::vector<int> counted;
    m.checkpointPassed.add(this, [&](int racer, int gate) {
        if (m.racer(racer) && m.racer(racer)->isPlayer) counted.push_back(gate);
    });
    seconds(3.1);  // the countdown
    ASSERT_EQ(m.state(), RaceManager::State::Racing);

    // Through the first gates by hand.
    const int missed = 3;
    ASSERT_TRUE(driveUntil([&] { return you().nextCheckpoint == missed; }, 120.0)) << "stuck before gate 3";
    EXPECT_EQ(counted, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(find("CheckpointText")->getComponent<Text>()->text(), "Checkpoint 3/" + std::to_string(gates));

    // Round gate 3 outside its posts, and on up the course past gate 4 beside the road.
    const RaceCheckpoint& gate = m.checkpoints[missed];
    const glm::vec3 dir = glm::normalize(glm::vec3(gate.direction.x, 0.0f, gate.direction.z));
    const glm::vec3 side{dir.z, 0.0f, -dir.x};
    for (float along = -10.0f; along <= 10.0f; along += 2.0f) {
        car()->transform().setPosition(gate.position + dir * along + side * (gate.halfWidth + 8.0f) +
                                       glm::vec3(0.0f, 1.0f, 0.0f));
        frames(1);
    }
    const float past = m.course.along(m.checkpoints[missed + 1].position) + 10.0f;
    for (float along = -20.0f; along <= 0.0f; along += 2.0f) {
        const glm::vec3 p = m.course.pointAt(past + along);
        car()->transform().setPosition(p + glm::vec3(0.0f, 1.0f, 0.0f));
        frames(1);
    }
    EXPECT_EQ(you().nextCheckpoint, missed) << "neither the gate gone round nor the one after it counts";
    EXPECT_EQ(counted.size(), 3u);

    // The reset button's key: back just past gate 2, facing gate 3; then on by hand through all the rest.
    tap(KeyCode::R);
    const float back = m.course.ahead(m.course.along(m.checkpoints[missed - 1].position),
                                      m.course.along(car()->transform().position()));
    EXPECT_GT(back, 0.0f);
    EXPECT_LT(back, 10.0f);
    ASSERT_TRUE(driveUntil([&] { return you().finished; }, 200.0))
        << "stuck before gate " << you().nextCheckpoint << " of " << gates;
    std::vector<int> want;
    for (int k = 0; k < gates; ++k) want.push_back(k);
    EXPECT_EQ(counted, want) << "every gate once, in order";
    for (KeyCode k : {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D}) Input::setKey(k, false);
}

}  // namespace
}  // namespace br
