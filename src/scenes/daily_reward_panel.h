#pragma once
// The daily-reward panel of the main menu: opens on the first visit of a day and pays the day's coins,
// or twice that after a rewarded video. The coins of each day of a streak come from
// content/daily_rewards.json.

#include <string>
#include <vector>

namespace br {

class ContentNode;
class GameObject;

/// Most days the table may list, and most coins one day may pay.
inline constexpr size_t kMaxDailyRewardDays = 365;
inline constexpr int kMaxDailyRewardCoins = 1000000;

/// The table of a daily-rewards file: "rewards", the coins of day 1, day 2, ... (1 to
/// kMaxDailyRewardDays whole numbers of 1 to kMaxDailyRewardCoins). Throws ContentError naming the place.
std::vector<int> parseDailyRewards(const ContentNode& root);

/// The table of `dir`/daily_rewards.json. A missing or malformed file is logged as one error line naming
/// the fault, and the built-in table (DailyReward::defaultRewards) is used, so the menu still opens.
std::vector<int> loadDailyRewards(const std::string& dir);

/// Builds the panel (closed; it opens itself when a reward waits) under `root`, with the table of the
/// content directory (read once per runtime).
void buildDailyRewardPanel(GameObject* root);

}  // namespace br
