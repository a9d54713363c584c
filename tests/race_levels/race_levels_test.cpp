// Every race level of every mode raced to its end with the racing kit's AI at every wheel (the player's
// too, by the autopilot key): every opponent finishes within a few minutes of game time, on the worlds'
// own roads. Minutes of racing in all, so these run once in the debug suite (label "races"), not under
// the sanitizers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/racing/ai_driver.h"
#include "platform/racing/race_manager.h"
#include "platform/racing/race_statistics.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/race_content.h"
#include "scenes/racing_scene.h"
#include "support/world.h"

namespace br {
namespace {

struct LevelCase {
    int32_t mode;
    int32_t index;
};

class RaceLevelsToTheEnd : public test::World, public ::testing::WithParamInterface<LevelCase> {
  protected:
    RaceLevelsToTheEnd() { registerScenes(rt().scenes()); }
};

TEST_P(RaceLevelsToTheEnd, EveryRacerFinishes) {
    const LevelCase& c = GetParam();
    SaveData& s = SaveData::Instance();
    s.setModeID(c.mode);
    s.RacingTrakCurrentLevel = s.CurrentLevelDesert = s.CurrentLevelSnow = s.CurrentLevel = c.index;
    prefs().setInt(std::string(kRaceAutopilotKey), 1);
    ASSERT_LT(static_cast<size_t>(c.index), raceLevelsOf(raceContent(), c.mode)->levels.size());
    loadNow("Racing");
    frames(1);
    RaceManager& race = *find("RaceManager")->getComponent<RaceManager>();
    ASSERT_GE(race.racers.size(), 3u);
    // Frames of eight physics steps (the most one frame runs): the race is all physics.
    const double limit = 60.0 + 150.0 * race.laps;
    auto allDone = [&] {
        for (const auto& h : race.racers)
            if (const RaceStatistics* r = h.get();
                r && !r->finished && !(r->isPlayer && !r->gameObject()->activeSelf()))
                return false;
        return true;
    };
    while (Time::time() < limit && !allDone()) rt().tick(0.16);
    for (const auto& h : race.racers) {
        const RaceStatistics* r = h.get();
        ASSERT_NE(r, nullptr);
        const auto* ai = r->getComponent<AiDriver>();
        if (r->isPlayer) {
            // The autopilot finished, or the race ended for the player before it did (and hid its car).
            EXPECT_TRUE(r->finished || !r->gameObject()->activeSelf()) << "the player's autopilot";
            continue;
        }
        EXPECT_TRUE(r->finished) << r->racerName << " (skill " << ai->skill << ") did " << r->lapsDone
                                 << " of " << race.laps << " laps and " << r->checkpointsPassed
                                 << " checkpoints in " << race.raceTime() << " s, put back "
                                 << ai->recoveries() << " times";
    }
}

std::string caseName(const ::testing::TestParamInfo<LevelCase>& info) {
    const char* mode = info.param.mode == modes::kRace     ? "RaceTrack"
                       : info.param.mode == modes::kDesert ? "Desert"
                       : info.param.mode == modes::kSnow   ? "Snow"
                                                           : "Jungle";
    return std::string(mode) + std::to_string(info.param.index + 1);
}

// The six levels every mode ships (the content test holds the file to at least six).
std::vector<LevelCase> everyLevel() {
    std::vector<LevelCase> out;
    for (int32_t mode : {modes::kRace, modes::kDesert, modes::kSnow, modes::kMain})
        for (int32_t i = 0; i < 6; ++i) out.push_back({mode, i});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Race, RaceLevelsToTheEnd, ::testing::ValuesIn(everyLevel()), caseName);

}  // namespace
}  // namespace br
