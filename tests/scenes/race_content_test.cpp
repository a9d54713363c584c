// The race levels file: the shipped levels and what a malformed file is refused for.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "scenes/race_content.h"
#include "scenes/race_route.h"
#include "scenes/racing_scene.h"
#include "support/world.h"

namespace br {
namespace {

// Worlds are read in a runtime.
class RaceContentWorlds : public test::World {};

// A one-level base that the malformed cases are cut from. Checkpoints are indices into route, so
// [1, 2] passes the middle point and finishes on the last one. The spacing matters: replaced()
// looks for exact snippets such as "[1, 2]" in this text.
const char* kLevel = R"({"name": "A", "coinReward": 100, "laps": 1, "loop": false, "halfWidth": 7,
    "route": [[0, 0], [0, 50], [0, 100]], "checkpoints": [1, 2], "opponents": [0.3]})";

// Puts the same level in all four modes, so a fault in it is expected under /modes/race. With
// playable at 2, each mode still holds one level, which makes the list itself too short.
std::string file(const std::string& level, int playable = 1) {
    std::string mode = R"({"levels": [)" + level + "]}";
    return R"({"playableLevels": )" + std::to_string(playable) + R"(, "modes": {"race": )" + mode +
           R"(, "desert": )" + mode + R"(, "snow": )" + mode + R"(, "jungle": )" + mode + "}}";
}

// Both calls get the same file name, since the refusal test expects it in each error message.
RaceLevelsContent parse(const std::string& text) {
    return readContentText(text, "content/race_levels.json", [](const ContentNode& root) {
        return parseRaceLevels(root, "content/race_levels.json");
    });
}

// Changes only the first occurrence, in a copy. The snippet must be present: find() would
// otherwise return npos and replace() would throw std::out_of_range.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

TEST_F(RaceContentWorlds, TheShippedLevelsLoadAndGetHarderAndStandInTheirWorlds) {
    const RaceLevelsContent c = readContent(contentDir() + "/race_levels.json", [](const ContentNode& root) {
        return parseRaceLevels(root, "race_levels.json");
    });
    EXPECT_GE(c.playableLevels, 6);
    for (const RaceModeLevels* m : {&c.race, &c.desert, &c.snow, &c.jungle}) {
        ASSERT_GE(m->levels.size(), 6u);
        float lastSkill = 0.0f;
        size_t lastCount = 0;
        int lastReward = 0;
        for (const RaceLevelEntry& l : m->levels) {
            SCOPED_TRACE(l.name);
            // The 0.0f start keeps the sum in float; an int start would cut the skills down to
            // whole numbers. A level without opponents gives 0/0, a NaN that fails the comparison
            // below.
            const float mean = std::accumulate(l.opponents.begin(), l.opponents.end(), 0.0f) /
                               static_cast<float>(l.opponents.size());
            // Skill and field size may stay level from one entry to the next, but the reward has
            // to rise strictly, and the first one must be above 0.
            EXPECT_GE(mean, lastSkill);
            EXPECT_GE(l.opponents.size(), lastCount);
            EXPECT_GT(l.coinReward, lastReward);
            lastSkill = mean;
            lastCount = l.opponents.size();
            lastReward = l.coinReward;
            EXPECT_TRUE(!l.world.empty() || l.route.size() >= 2) << "a level is a world's road or a route";
        }
        EXPECT_LE(m->levels.front().opponents.size(), 2u) << "the first level is one a newcomer can win";
    }
    for (const std::string& problem : raceWorldProblems(c)) ADD_FAILURE() << problem;
}

TEST_F(RaceContentWorlds, WorldLevelsWhoseRoadOrMarkersAreMissingAreReported) {
    // A copy, so the damage done below stays out of the content that raceContent() gives other
    // tests. Each mode gets a different fault, and all four must be reported in one call.
    RaceLevelsContent c = raceContent();
    c.race.levels.at(0).road = "no such road";
    c.desert.levels.at(0).markers.push_back("checkpoint 99");
    c.snow.levels.at(0).markers.insert(c.snow.levels.at(0).markers.begin(), "chest 1");  // far off the road
    c.jungle.levels.at(0).world = "atlantis";
    const std::vector<std::string> problems = raceWorldProblems(c);
    auto said = [&](const std::string& text) {
        for (const std::string& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("has no road \"no such road\"")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(said("no marker \"checkpoint 99\""));
    EXPECT_TRUE(said("marker \"chest 1\" is"));
    EXPECT_TRUE(said("no world \"atlantis\""));
}

TEST(RaceContent, AWellFormedFileReadsAsWritten) {
    const RaceLevelsContent c = parse(file(kLevel));
    const RaceLevelEntry& l = c.desert.levels.at(0);
    EXPECT_EQ(l.name, "A");
    EXPECT_EQ(l.coinReward, 100);
    EXPECT_EQ(l.checkpoints, (std::vector<int>{1, 2}));
    EXPECT_EQ(l.route.size(), 3u);
    EXPECT_FLOAT_EQ(l.opponents.at(0), 0.3f);
    EXPECT_FALSE(l.isRewardBase);
}

TEST(RaceContent, MalformedLevelsAreRefusedWithThePlace) {
    struct Case {
        std::string text;
        std::string says;
    };
    // On a closed route the finish is the start point, so the checkpoints run 1, 2 and back to 0.
    const std::string loop =
        replaced(replaced(kLevel, R"("loop": false)", R"("loop": true)"), "[1, 2]", "[1, 2, 0]");
    // Every text differs from an accepted level in one respect. For example, [2, 1] steps
    // backwards at entry 1, hence checkpoints/1, and moving [0, 50] to [0, 2] leaves it 2 m from
    // the first point, under the 5 m minimum.
    const Case cases[] = {
        {file(kLevel, 2), "/modes/race/levels: expected a list of 2 to 20 levels"},
        {file(replaced(kLevel, "[1, 2]", "[2, 1]")), "/modes/race/levels/0/checkpoints/1"},
        {file(replaced(kLevel, "[1, 2]", "[1]")), "expected the last route point as the finish"},
        {file(replaced(kLevel, R"("laps": 1)", R"("laps": 2)")), "/laps: expected 1 lap"},
        {file(replaced(kLevel, "[0.3]", "[1.5]")), "/opponents/0: expected a skill from 0 to 1"},
        {file(replaced(kLevel, "[0, 50]", "[0, 2]")), "/route/1: expected a point at least 5 m"},
        {file(replaced(kLevel, "[0, 50]", "[0, 5000]")), "/route/1: expected coordinates within"},
        {file(replaced(kLevel, "[0, 50]", "[0]")), "/route/1: expected a point [x, z]"},
        {file(replaced(loop, "[1, 2, 0]", "[1, 2]")), "ending with 0"},
        {file(replaced(kLevel, R"("name": "A")", R"("name": "A", "lap": 1)")), "unknown field"},
    };
    for (const Case& c : cases) {
        // Only ContentError counts as a refusal. Another exception type leaves the loop and fails
        // the test, so the remaining cases don't run.
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("content/race_levels.json"), std::string::npos);
        }
    }
    // The looped base must be accepted unchanged, or the "ending with 0" case could be failing for
    // some other reason.
    EXPECT_NO_THROW(parse(file(loop)));
}

}  // namespace
}  // namespace br
