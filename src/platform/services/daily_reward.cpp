#include "platform/services/daily_reward.h"

#include <ctime>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/ui/widgets.h"

namespace br {

std::vector<int> DailyReward::defaultRewards() { return {100, 150, 200, 300, 400, 500, 1000}; }

std::int64_t DailyReward::localDay(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    // Days from the civil date (proleptic Gregorian), so the day turns at the player's midnight.
    std::int64_t y = local.tm_year + 1900;
    const unsigned m = static_cast<unsigned>(local.tm_mon + 1);
    const unsigned d = static_cast<unsigned>(local.tm_mday);
    // Years are counted from March, which puts the leap day at the end: January and February
    // belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January 1970 the era is 4, the year within it 369 and the day of the year 306, so doe
    // is 135080 and 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t DailyReward::today() const {
    const std::int64_t now = clock ? clock() : static_cast<std::int64_t>(std::time(nullptr));
    return localDay(now);
}

bool DailyReward::clockError() const {
    PrefStore& prefs = Runtime::current().prefs();
    return prefs.hasKey(kDayKey) && prefs.getInt(kDayKey, 0) > today() + kClockErrorDays;
}

bool DailyReward::available() const {
    PrefStore& prefs = Runtime::current().prefs();
    return prefs.hasKey(kDayKey) && (today() > prefs.getInt(kDayKey, 0) || clockError());
}

int DailyReward::streakDay() const {
    PrefStore& prefs = Runtime::current().prefs();
    const std::int64_t last = prefs.getInt(kDayKey, 0);
    const int streak = prefs.getInt(kStreakKey, 0);
    // Days paid under a wrong clock prove no streak: count again from the first day.
    if (clockError()) return 1;
    if (today() == last + 1 && streak > 0) return streak + 1;
    if (today() == last) return streak > 0 ? streak : 1;
    return 1;
}

int DailyReward::reward() const {
    if (rewards.empty()) return 0;
    const size_t i = static_cast<size_t>(streakDay() - 1);
    // Day 9 with seven entries gives index 8, which is held at 6, the last entry.
    return rewards[i < rewards.size() ? i : rewards.size() - 1];
}

bool DailyReward::pay(int coins) {
    if (!available()) return false;
    PrefStore& prefs = Runtime::current().prefs();
    const int day = streakDay();
    if (clockError())
        Log::warning("daily reward: the last day paid (" + std::to_string(prefs.getInt(kDayKey, 0)) +
                     ") is more than " + std::to_string(kClockErrorDays) +
                     " days after today; taking it for a clock error and counting from today");
    // The day, the streak and the coins reach the save together: a day marked paid is a day paid.
    PrefWriteGroup payment(prefs);
    prefs.setInt(kDayKey, static_cast<int>(today()));
    prefs.setInt(kStreakKey, day);
    prefs.setInt(kCoinsKey, prefs.getInt(kCoinsKey, 0) + coins);
    Log::info("daily reward: day " + std::to_string(day) + " paid " + std::to_string(coins) + " coins");
    return true;
}

void DailyReward::Claim() {
    pay(reward());
    Close();
}

void DailyReward::ClaimDouble() {
    if (!available() || !askRewardedVideo) return;
    // The video may end after this component is gone; the handle then gives null where a captured
    // `this` would dangle.
    Handle<DailyReward> self(this);
    // The reward is today's as it stands now; pay() refuses a second payment for the same day.
    askRewardedVideo([self, coins = reward() * 2] {
        if (DailyReward* d = self.get()) {
            d->pay(coins);
            d->Close();
        } else {
            Log::warning("daily reward: the video's reward came after the panel was gone; nothing paid");
        }
    });
}

void DailyReward::Close() {
    if (GameObject* p = panel.get()) p->setActive(false);
}

void DailyReward::refresh() {
    if (Text* t = dayText.get()) t->setText("Day " + std::to_string(streakDay()));
    if (Text* t = rewardText.get()) t->setText(std::to_string(reward()));
}

void DailyReward::start() {
    // The first visit only starts the count: the panel greets a player who comes back.
    PrefStore& prefs = Runtime::current().prefs();
    if (!prefs.hasKey(kDayKey)) {
        PrefWriteGroup first(prefs);
        prefs.setInt(kDayKey, static_cast<int>(today()));
        prefs.setInt(kStreakKey, 0);
    }
    const bool open = available();
    if (open) refresh();
    if (GameObject* p = panel.get()) p->setActive(open);
}

}  // namespace br
