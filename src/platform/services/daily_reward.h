#pragma once
// The daily-reward panel: greets a returning player once a day with coins that grow over consecutive
// days and start again from the first day after a missed one. The first visit pays nothing; it starts
// the count, so the next day is day 1. The reward is added to "coins" directly;
// a rewarded video (asked for through `askRewardedVideo`, which the scene wires to the ad manager)
// pays it twice instead.
//
// Its own keys: "DailyRewardDay" (the last day paid, as a day number of the wall clock's local calendar)
// and "DailyRewardStreak" (consecutive days paid, ending with that day). The day is paid before the
// coins are added, in one group, and only a day later than the last day paid pays at all, so a clock
// set back pays nothing twice. A last day paid more than kClockErrorDays after today can only come from a
// clock that was set ahead: today's reward is offered once more (as day 1: days paid under a wrong clock
// prove no streak) and today is saved, so the reward is not locked away until that date.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class GameObject;
class Text;

class DailyReward : public Component {
  public:
    static constexpr const char* kDayKey = "DailyRewardDay";
    static constexpr const char* kStreakKey = "DailyRewardStreak";
    static constexpr const char* kCoinsKey = "coins";
    static constexpr int kClockErrorDays = 30;

    /// The built-in table, used when the content has none: 100, 150, 200, 300, 400, 500, 1000.
    static std::vector<int> defaultRewards();

    /// Coins by day of the streak (day 1 first); days past the end pay the last entry.
    std::vector<int> rewards = defaultRewards();
    /// Wall clock, Unix seconds (tests set it).
    std::function<std::int64_t()> clock;
    /// Shows a rewarded video and calls the given function once if the player earned the reward; unset or
    /// never calling back: nothing is paid for the video.
    std::function<void(std::function<void()> onReward)> askRewardedVideo;

    /// The panel shown while a reward waits, and its labels (all optional).
    Handle<GameObject> panel;
    Handle<Text> dayText;
    Handle<Text> rewardText;

    /// Local calendar day of a Unix time (days since 1970-01-01 in the local time zone).
    static std::int64_t localDay(std::int64_t unixSeconds);

    /// Reads the clock: true when today has not been paid yet.
    bool available() const;
    /// The day of the streak today's reward belongs to (1 after a gap or on the first visit).
    int streakDay() const;
    /// Coins today's reward pays (once; twice with the video).
    int reward() const;

    /// Buttons: pay today's reward; pay it twice after a rewarded video; close the panel without paying.
    void Claim();
    void ClaimDouble();
    void Close();

    /// Starts the count on the first visit; opens the panel when a reward waits.
    void start() override;

  private:
    std::int64_t today() const;
    /// The saved day lies further ahead than any clock change we forgive.
    bool clockError() const;
    /// Marks today paid and adds `coins`; false when today was already paid.
    bool pay(int coins);
    void refresh();
};

}  // namespace br
