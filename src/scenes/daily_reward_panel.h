#pragma once
// The daily-reward panel of the main menu: opens on the first visit of a day and pays the day's coins,
// or twice that after a rewarded video. The coins of each day of a streak come from
// content/daily_rewards.json.

#include <string>
#include <vector>

#include "scenes/daily_rewards_content.h"

namespace br {

class GameObject;

/// Builds the panel (closed; it opens itself when a reward waits) under `root`, with the table of the
/// content directory (read once per runtime).
void buildDailyRewardPanel(GameObject* root);

}  // namespace br
