// The daily-reward table in content: the shipped file, a designer's own table reaching the main menu's
// panel, and every malformed file stopping the load with its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/daily_reward.h"
#include "scenes/content.h"
#include "scenes/daily_reward_panel.h"
#include "support/temp_dir.h"
#include "support/world.h"

namespace br {
namespace {

namespace fs = std::filesystem;

// Noon UTC: 1700049600 is 19676 whole days of 86400 seconds plus 43200 seconds. Half a day from
// either midnight, the calendar day is the same in every time zone less than twelve hours from
// UTC.
constexpr std::int64_t kNoon = 1700049600;
constexpr std::int64_t kDay = 86400;

class DailyRewardContent : public test::World {
  protected:
    // The stream is a temporary, flushed and closed when the statement ends, so a loader called
    // next reads the complete text. A file already there is truncated and replaced.
    void write(const std::string& text) { std::ofstream(dir.file("daily_rewards.json")) << text; }
    test::TempDir dir;
};

TEST_F(DailyRewardContent, TheShippedTableLoadsWithoutAnError) {
    const std::vector<int> table = loadDailyRewards(contentDir());
    EXPECT_FALSE(log.contains(LogLevel::Error, "daily reward"));
    ASSERT_FALSE(table.empty());
    for (int coins : table) EXPECT_GT(coins, 0);
}

TEST_F(DailyRewardContent, ADesignersTableIsWhatThePanelPays) {
    fs::copy(contentDir(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    write(R"({"rewards": [5, 7, 11]})");
    const char* old = std::getenv("BACKROAD_CONTENT_DIR");
    // Kept as a string because the pointer from getenv may no longer be valid once setenv changes
    // the variable.
    const std::string saved = old ? old : "";
    ::setenv("BACKROAD_CONTENT_DIR", dir.path().c_str(), 1);
    buildDailyRewardPanel(nullptr);
    if (old)
        ::setenv("BACKROAD_CONTENT_DIR", saved.c_str(), 1);
    else
        ::unsetenv("BACKROAD_CONTENT_DIR");

    auto* reward = find("DailyRewardPanel")->getComponent<DailyReward>();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->rewards, (std::vector<int>{5, 7, 11}));
    // A returning player on the second day of a streak, and one past the end of the table.
    std::int64_t now = kNoon;
    reward->clock = [&now] { return now; };
    // The last claim is dated the day before the clock's time, so the streak goes on: a stored
    // streak of 1 picks index 1 of {5, 7, 11}, which is 7.
    prefs().setInt(DailyReward::kDayKey, static_cast<int>(DailyReward::localDay(kNoon - kDay)));
    prefs().setInt(DailyReward::kStreakKey, 1);
    EXPECT_EQ(reward->reward(), 7);
    // A streak of 9 is past the last index, 2, so the last entry, 11, is paid instead of reading
    // beyond the table.
    prefs().setInt(DailyReward::kStreakKey, 9);
    EXPECT_EQ(reward->reward(), 11);
    EXPECT_FALSE(log.contains(LogLevel::Error, "daily reward"));
}

// Like every content file, a bad table stops start-up with its place (it used to fall back silently to the
// built-in table); a scene built without the content still opens with the built-in one.
TEST_F(DailyRewardContent, AMalformedFileStopsTheLoadNamingItsPlace) {
    struct Case {
        const char* text;  // null: no file at all
        const char* message;
    };
    std::string tooMany = "{\"rewards\": [1";
    for (size_t i = 0; i < kMaxDailyRewardDays; ++i) tooMany += ", 1";
    tooMany += "]}";
    const Case cases[] = {
        {nullptr, "daily_rewards.json: cannot be read"},
        {"{\"rewards\": [100, 150", "daily_rewards.json"},
        {R"({"reward": [100]})", "daily_rewards.json: /: expected a member \"rewards\""},
        {R"({"rewards": []})", "daily_rewards.json: /rewards: expected 1 to 365 days, found 0 days"},
        {tooMany.c_str(), "daily_rewards.json: /rewards: expected 1 to 365 days, found 366 days"},
        {R"({"rewards": [100, "150"]})",
         "daily_rewards.json: /rewards/1: expected an integer, found a string"},
        {R"({"rewards": [100, 1.5]})", "daily_rewards.json: /rewards/1: expected an integer"},
        {R"({"rewards": [100, 0]})", "/rewards/1: expected coins from 1 to 1000000, found 0"},
        {R"({"rewards": [-5]})", "/rewards/0: expected coins from 1 to 1000000, found -5"},
        {R"({"rewards": [2000000]})", "/rewards/0: expected coins from 1 to 1000000, found 2000000"},
        {R"({"rewards": [100], "bonus": 5})", "daily_rewards.json: /bonus: unknown field"},
        {R"({"rewards": [100], "rewards": [200]})", "daily_rewards.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        fs::remove(dir.file("daily_rewards.json"));
        if (c.text) write(c.text);
        std::string err;
        try {
            loadDailyRewards(dir.path());
        } catch (const ContentError& e) {
            err = e.what();
        }
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
}

}  // namespace
}  // namespace br
