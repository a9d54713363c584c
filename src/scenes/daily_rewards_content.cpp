/*
 * Checks the daily coin table and stores it in the runtime.
 */
#include "scenes/daily_rewards_content.h"

#include "platform/core/runtime.h"
#include "scenes/content.h"

namespace br {

std::vector<int> parseDailyRewards(const ContentNode& root) {
    ContentNode list = root.at("rewards");
    const size_t days = list.size();
    // An empty list is refused here, so a table that parses has at least one day.
    if (days == 0 || days > kMaxDailyRewardDays)
        list.fail("1 to " + std::to_string(kMaxDailyRewardDays) + " days", std::to_string(days) + " days");
    std::vector<int> rewards;
    for (size_t i = 0; i < days; ++i) {
        ContentNode day = list.at(i);
        const int coins = day.getInt();
        // A day of 0 coins throws, naming its place: the third entry is /rewards/2.
        if (coins < 1 || coins > kMaxDailyRewardCoins)
            day.fail("coins from 1 to " + std::to_string(kMaxDailyRewardCoins), std::to_string(coins));
        rewards.push_back(coins);
    }
    return rewards;
}

std::vector<int> loadDailyRewards(const std::string& dir) {
    DailyRewardsContent& c = Runtime::current().local<DailyRewardsContent>();
    // When reading throws, neither the old table nor loaded changes, so a caller can still put in
    // its own.
    c.rewards = readContent(dir + "/daily_rewards.json", parseDailyRewards);
    c.loaded = true;
    return c.rewards;
}

}  // namespace br
