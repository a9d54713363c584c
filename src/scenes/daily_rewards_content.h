#pragma once
// The table of the daily-reward panel, content/daily_rewards.json: the coins of each day of a streak.

#include <cstddef>
#include <string>
#include <vector>

namespace br {

class ContentNode;

/// Most days the table may list, and most coins one day may pay.
inline constexpr size_t kMaxDailyRewardDays = 365;
inline constexpr int kMaxDailyRewardCoins = 1000000;

/// The table of a daily-rewards file: "rewards", the coins of day 1, day 2, ... (1 to
/// kMaxDailyRewardDays whole numbers of 1 to kMaxDailyRewardCoins). Throws ContentError naming the place.
std::vector<int> parseDailyRewards(const ContentNode& root);

/// Reads `dir`/daily_rewards.json as the panel's table and returns it. Throws ContentError naming the
/// file and the place when it is missing or malformed, as every content file does at start-up.
std::vector<int> loadDailyRewards(const std::string& dir);

/// The table read at start-up (Runtime::local); `loaded` is false until something read it.
struct DailyRewardsContent {
    bool loaded = false;
    std::vector<int> rewards;
};

}  // namespace br
