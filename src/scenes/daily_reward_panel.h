#pragma once
// The daily-reward panel of the main menu: opens on the first visit of a day and pays the day's coins,
// or twice that after a rewarded video.

namespace br {

class GameObject;

/// Builds the panel (closed; it opens itself when a reward waits) under `root`.
void buildDailyRewardPanel(GameObject* root);

}  // namespace br
