// The racing kit's race manager: countdown, checkpoints in order, laps, ranking and its events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/racing/course_line.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_statistics.h"
#include "support/world.h"

namespace br {
namespace {

class RaceManagerTest : public test::World {
  protected:
    /// A straight course along +z: gates at z = 20, 40 and 60, 5 m each side of x = 0, and `racers`
    /// racers standing at z = 0 (racer 0 is the player).
    void build(int racers, int laps, float countdown = 3.0f) {
        addScene("Race", [=, this](Scene&) {
            auto* m = GameObject::create("RaceManager")->addComponent<RaceManager>();
            m->laps = laps;
            m->countdownSeconds = countdown;
            for (float z : {20.0f, 40.0f, 60.0f})
                m->checkpoints.push_back({{0.0f, 0.0f, z}, {0, 0, 1}, 5.0f});
            m->checkpoints[1].speedTrap = true;
            for (int i = 0; i < racers; ++i) {
                GameObject* g = GameObject::create("Racer" + std::to_string(i));
                g->transform().setPosition({0.0f, 0.0f, 0.0f});
                auto* s = g->addComponent<RaceStatistics>();
                s->isPlayer = i == 0;
                m->addRacer(s);
            }
            manager_ = m;
            m->countdownTick.add(this, [this](int s) { events.push_back("tick " + std::to_string(s)); });
            m->countdownStarted.add(this, [this] { events.push_back("countdown"); });
            m->raceStarted.add(this, [this] { events.push_back("start"); });
            m->checkpointPassed.add(this, [this](int r, int c) {
                events.push_back("racer " + std::to_string(r) + " checkpoint " + std::to_string(c));
            });
            m->speedTrap.add(this, [this](int r, float kmh) {
                events.push_back("racer " + std::to_string(r) + " trap");
                trapKmh = kmh;
            });
            m->lapCompleted.add(this, [this](int r, int lap) {
                events.push_back("racer " + std::to_string(r) + " lap " + std::to_string(lap));
            });
            m->racerFinished.add(
                this, [this](int r) { events.push_back("racer " + std::to_string(r) + " finished"); });
            m->raceEnded.add(this, [this] { events.push_back("end"); });
        });
        loadNow("Race");
        frames(1, 50);  // the scene starts
    }

    RaceManager& manager() { return *manager_.get(); }
    RaceStatistics& racer(int i) { return *manager().racer(i); }

    /// Moves racer `i` to (x, z) and runs one physics step.
    void place(int i, float x, float z) {
        racer(i).transform().setPosition({x, 0.0f, z});
        frames(1, 50);
    }
    /// Drives racer `i` from z0 to z1 in 1 m steps along x = `x`.
    void drive(int i, float z0, float z1, float x = 0.0f) {
        for (float z = z0; z <= z1; z += 1.0f) place(i, x, z);
    }

    std::vector<std::string> events;
    float trapKmh = 0.0f;

  private:
    Handle<RaceManager> manager_;
};

TEST_F(RaceManagerTest, CountsDownHoldingTheRacersThenReleasesThem) {
    build(2, 1);
    EXPECT_EQ(manager().state(), RaceManager::State::Countdown);
    EXPECT_FALSE(racer(0).canDrive);
    EXPECT_FALSE(racer(1).canDrive);
    seconds(2.95);
    EXPECT_EQ(manager().state(), RaceManager::State::Countdown);
    EXPECT_GT(manager().countdownLeft(), 0.0f);
    seconds(0.1);
    EXPECT_EQ(manager().state(), RaceManager::State::Racing);
    EXPECT_TRUE(racer(0).canDrive);
    EXPECT_TRUE(racer(1).canDrive);
    EXPECT_EQ(events, (std::vector<std::string>{"countdown", "tick 3", "tick 2", "tick 1", "start"}));
}

TEST_F(RaceManagerTest, NoCountdownStartsAtOnce) {
    build(1, 1, 0.0f);
    EXPECT_EQ(manager().state(), RaceManager::State::Racing);
    EXPECT_EQ(events, (std::vector<std::string>{"countdown", "start"}));
}

TEST_F(RaceManagerTest, GatesCountOnlyInOrderForwardAndWithinTheirWidth) {
    build(1, 1, 0.0f);
    events.clear();
    // Past gate 0 well to the side: not through it.
    drive(0, 10.0f, 25.0f, 9.0f);
    EXPECT_EQ(racer(0).checkpointsPassed, 0);
    // Back behind it and through it the wrong way first: nothing.
    place(0, 0.0f, 25.0f);
    place(0, 0.0f, 15.0f);
    EXPECT_EQ(racer(0).checkpointsPassed, 0);
    // Through gate 0, at the edge of its width.
    drive(0, 15.0f, 25.0f, 6.0f);
    EXPECT_EQ(racer(0).checkpointsPassed, 1);
    EXPECT_EQ(racer(0).nextCheckpoint, 1);
    // Round gate 1 outside its width, then through gate 2: gate 2 is not its next one.
    place(0, 20.0f, 50.0f);
    drive(0, 55.0f, 65.0f);
    EXPECT_EQ(racer(0).checkpointsPassed, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"racer 0 checkpoint 0"}));
}

TEST_F(RaceManagerTest, EndingTheRaceEarlyRanksThePlayerWhereItIsOnceAndOnlyOnceStarted) {
    build(3, 1);
    events.clear();
    manager().endRace();
    EXPECT_TRUE(events.empty()) << "not during the countdown";
    seconds(3.1);
    drive(1, 0.0f, 70.0f);  // an opponent through the finish
    drive(0, 0.0f, 35.0f);  // the player past the first gate only
    events.clear();
    manager().endRace();
    manager().endRace();
    EXPECT_EQ(events, std::vector<std::string>{"end"});
    EXPECT_EQ(manager().state(), RaceManager::State::Finished);
    EXPECT_FALSE(racer(0).finished);
    EXPECT_EQ(racer(0).rank, 2);
    // The last racer still gets its time; the race does not end again.
    events.clear();
    drive(2, 0.0f, 70.0f);
    EXPECT_TRUE(racer(2).finished);
    EXPECT_EQ(racer(2).rank, 2) << "behind the opponent that finished first, ahead of the player";
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
}

TEST_F(RaceManagerTest, LapsEndTheRaceForThePlayerOnce) {
    build(2, 2, 0.0f);
    events.clear();
    drive(0, 0.0f, 70.0f);
    EXPECT_EQ(racer(0).lapsDone, 1);
    EXPECT_FALSE(racer(0).finished);
    place(0, 0.0f, 0.0f);  // back round to the start of the course
    drive(0, 0.0f, 70.0f);
    EXPECT_TRUE(racer(0).finished);
    EXPECT_GT(racer(0).finishTime, 0.0f);
    EXPECT_EQ(manager().state(), RaceManager::State::Finished);
    const std::vector<std::string> lap = {"racer 0 checkpoint 0", "racer 0 trap", "racer 0 checkpoint 2"};
    std::vector<std::string> want = lap;
    want.push_back("racer 0 lap 1");
    want.insert(want.end(), lap.begin(), lap.end());
    for (const char* e : {"racer 0 lap 2", "racer 0 finished", "end"}) want.push_back(e);
    EXPECT_EQ(events, want);
    // 1 m per 0.02 s step through the trap.
    EXPECT_NEAR(trapKmh, 180.0f, 1.0f);
    EXPECT_NEAR(racer(0).bestTrapSpeed, 180.0f, 1.0f);

    // The opponent finishing later ends nothing more, and gets a later time.
    events.clear();
    for (int lapN = 0; lapN < 2; ++lapN) {
        place(1, 0.0f, 0.0f);
        drive(1, 0.0f, 70.0f);
    }
    EXPECT_TRUE(racer(1).finished);
    EXPECT_EQ(events.back(), "racer 1 finished");
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
    EXPECT_GT(racer(1).finishTime, racer(0).finishTime);
    EXPECT_EQ(racer(0).rank, 1);
    EXPECT_EQ(racer(1).rank, 2);
}

TEST_F(RaceManagerTest, RanksByProgressThenDistanceAndFinishersByFinishOrder) {
    build(3, 1, 0.0f);
    // Racer 2 is through gate 0, racers 0 and 1 are not; racer 1 is nearer to gate 0 than racer 0.
    drive(2, 0.0f, 30.0f);
    place(1, 0.0f, 15.0f);
    place(0, 0.0f, 5.0f);
    EXPECT_EQ(racer(2).rank, 1);
    EXPECT_EQ(racer(1).rank, 2);
    EXPECT_EQ(racer(0).rank, 3);
    // Racer 1 finishes first; racer 2, still further along than racer 0, holds second.
    drive(1, 15.0f, 70.0f);
    EXPECT_EQ(racer(1).rank, 1);
    EXPECT_EQ(racer(2).rank, 2);
    // Racer 0 finishes next and ends the race in second place; racer 2 drops to third.
    drive(0, 5.0f, 70.0f);
    EXPECT_EQ(racer(0).rank, 2);
    EXPECT_EQ(racer(2).rank, 3);
    EXPECT_EQ(manager().finishedCount(), 2);
}

TEST_F(RaceManagerTest, ARacerThatWasDestroyedDropsOutOfTheRanking) {
    build(3, 1, 0.0f);
    drive(1, 0.0f, 30.0f);
    destroy(racer(1).gameObject());
    frames(1, 50);
    place(0, 0.0f, 10.0f);
    EXPECT_EQ(manager().racer(1), nullptr);
    EXPECT_EQ(racer(0).rank, 1);
    EXPECT_EQ(racer(2).rank, 2);
}

TEST_F(RaceManagerTest, OnTheGridRacersRankInGridOrderThenAlongTheCourse) {
    build(3, 1);
    // During the countdown the grid decides, wherever the cars stand.
    place(2, 0.0f, 15.0f);
    place(0, 0.0f, 5.0f);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(racer(n).rank, n + 1);
    seconds(3.1);
    // A hairpin: up x = 0, across, back down x = 20 to a gate at z = 10. Racer 0 is near the gate in a
    // straight line but has the whole hairpin ahead; racer 1 is round it and 80 m from the gate.
    manager().checkpoints = {{{20.0f, 0.0f, 10.0f}, {0, 0, -1}, 5.0f}};
    manager().course = CourseLine({{0, 0, 0}, {0, 0, 100}, {20, 0, 100}, {20, 0, 0}}, false);
    place(0, 0.0f, 20.0f);
    place(1, 20.0f, 90.0f);
    place(2, 0.0f, 5.0f);
    EXPECT_EQ(racer(1).rank, 1);
    EXPECT_NEAR(racer(1).distanceToNext, 80.0f, 0.5f);
    EXPECT_EQ(racer(0).rank, 2);
    EXPECT_NEAR(racer(0).distanceToNext, 190.0f, 0.5f);
    EXPECT_EQ(racer(2).rank, 3);
}

TEST(CourseLine, MeasuresAlongACircuitAndAnOpenLine) {
    // A 100 m square circuit and the same corners as an open line.
    const std::vector<glm::vec3> square{{0, 0, 0}, {0, 0, 25}, {25, 0, 25}, {25, 0, 0}};
    const CourseLine loop(square, true), open(square, false);
    EXPECT_FLOAT_EQ(loop.length(), 100.0f);
    EXPECT_FLOAT_EQ(open.length(), 75.0f);
    EXPECT_NEAR(loop.along({1.0f, 0.0f, 10.0f}), 10.0f, 1e-4f);
    EXPECT_NEAR(loop.along({10.0f, 0.0f, -1.0f}), 90.0f, 1e-4f) << "on the closing leg";
    EXPECT_NEAR(loop.ahead(90.0f, 10.0f), 20.0f, 1e-4f) << "round past the start";
    EXPECT_NEAR(open.ahead(60.0f, 10.0f), -50.0f, 1e-4f) << "behind, on an open line";
    EXPECT_NEAR(glm::distance(loop.pointAt(-10.0f), glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(open.pointAt(500.0f), glm::vec3(25, 0, 0)), 0.0f, 1e-4f) << "held at its end";
    EXPECT_NEAR(glm::dot(loop.directionAt(35.0f), glm::vec3(1, 0, 0)), 1.0f, 1e-4f);
    // The stretch round the start: from the closing leg through the first corner and on up the first leg.
    const std::vector<glm::vec3> way = loop.stretch(90.0f, 10.0f);
    const std::vector<glm::vec3> want{{10, 0, 0}, {0, 0, 0}, {0, 0, 10}};
    ASSERT_EQ(way.size(), want.size());
    for (size_t i = 0; i < way.size(); ++i) EXPECT_NEAR(glm::distance(way[i], want[i]), 0.0f, 1e-4f) << i;
    EXPECT_EQ(open.stretch(10.0f, 60.0f).size(), 4u) << "both ends and the two corners between";
    EXPECT_TRUE(CourseLine({{0, 0, 0}}, true).empty());
    EXPECT_EQ(CourseLine().along({5.0f, 0.0f, 5.0f}), 0.0f);
}

}  // namespace
}  // namespace br
