/*
 * Drives the daily reward through simulated days and checks the coins, the panel and the saved day
 * and streak. The component reads the time through a clock that returns the fixture's now, so a
 * test moves to another day by changing that field. Progress lives in the preference store, which
 * is why a second DailyReward on the same store carries on where the first left off. Tests that
 * need a certain history write the day and streak keys directly.
 */
#include "platform/services/daily_reward.h"

#include <gtest/gtest.h>

#include "support/world.h"

namespace br {
namespace {

// Noon leaves twelve hours to UTC midnight on either side, so adding an hour stays within the same
// UTC day.
constexpr std::int64_t kNoon = 1700049600;  // a day at noon UTC
constexpr std::int64_t kDay = 86400;

class DailyRewards : public test::World {
  protected:
    DailyRewards() {
        auto* panelObj = GameObject::create("DailyRewardPanel");
        auto* label = GameObject::create("Day");
        label->transform().setParent(&panelObj->transform());
        day = label->addComponent<Text>();
        auto* holder = GameObject::create("DailyReward");
        reward = holder->addComponent<DailyReward>();
        reward->clock = [this] { return now; };
        reward->panel = panelObj;
        reward->dayText = day;
        panel = panelObj;
    }
    int coins() { return prefs().getInt("coins", 0); }

    std::int64_t now = kNoon;
    DailyReward* reward = nullptr;
    Text* day = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(DailyRewards, PaysOncePerDayGrowingOverConsecutiveDaysAndStartsAgainAfterAGap) {
    prefs().setInt("coins", 7);
    now = kNoon - kDay;  // the first visit, the day before
    frames(1);
    EXPECT_FALSE(panel->activeSelf()) << "the first visit only starts the count";
    EXPECT_FALSE(reward->available());
    EXPECT_EQ(coins(), 7);

    // Back the next day, in a new scene.
    now = kNoon;
    // This component shares the panel and the store with the first one, so it finds the visit
    // saved the day before and opens the panel.
    auto* again = GameObject::create("DailyRewardAgain")->addComponent<DailyReward>();
    again->clock = [this] { return now; };
    again->panel = panel;
    again->dayText = day;
    frames(1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(day->text(), "Day 1");

    struct Step {
        std::int64_t day;  // days after the first visit
        int streakDay;     // 0: nothing to pay
        int paid;
    };
    // The steps share one store, so their order matters. Day 4 follows a claim on day 2, so the
    // streak falls back to 1 and pays 100; day 3 then lies before the last claim and pays nothing,
    // and day 5 continues from day 4 with streak 2 and 150.
    const Step steps[] = {
        {0, 1, 100}, {0, 0, 0},     {1, 2, 150},   {2, 3, 200}, {4, 1, 100},  // a missed day starts again
        {3, 0, 0},                                                            // clock set back: nothing
        {4, 0, 0},   {5, 2, 150},   {6, 3, 200},   {7, 4, 300}, {8, 5, 400},
        {9, 6, 500}, {10, 7, 1000}, {11, 8, 1000},  // past the table: the last entry
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("day " + std::to_string(s.day));
        now = kNoon + s.day * kDay;
        EXPECT_EQ(reward->available(), s.streakDay > 0);
        if (s.streakDay > 0) {
            EXPECT_EQ(reward->streakDay(), s.streakDay);
        }
        // Coins add up over the steps, so only the difference shows what this claim paid.
        const int before = coins();
        reward->Claim();
        EXPECT_EQ(coins() - before, s.paid);
        EXPECT_FALSE(reward->available());
    }
}

// A claim under a clock set far ahead must not lock the reward away until that date; a clock set back by
// less pays nothing twice.
TEST_F(DailyRewards, ADaySavedFarAheadIsAClockErrorAndTodayIsPaidOnceAsDayOne) {
    struct Case {
        std::int64_t savedAhead;  // days after today
        bool offered;
    };
    // 30 days ahead still counts as a clock set back and pays nothing; 31 is the first value here
    // treated as an error. The saved streak of 4 must be dropped then: carried on, it would make
    // today day 5 and pay 400 instead of 100.
    const Case cases[] = {{1, false}, {30, false}, {31, true}, {25567 - 20000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("saved " + std::to_string(c.savedAhead) + " days ahead");
        const int today = static_cast<int>(DailyReward::localDay(now));
        prefs().setInt(DailyReward::kDayKey, today + static_cast<int>(c.savedAhead));
        prefs().setInt(DailyReward::kStreakKey, 4);
        prefs().setInt("coins", 0);
        EXPECT_EQ(reward->available(), c.offered);
        reward->Claim();
        if (!c.offered) {
            EXPECT_EQ(coins(), 0);
            continue;
        }
        EXPECT_EQ(coins(), 100) << "day 1's reward";
        EXPECT_EQ(prefs().getInt(DailyReward::kDayKey), today);
        EXPECT_EQ(prefs().getInt(DailyReward::kStreakKey), 1);
        EXPECT_FALSE(reward->available()) << "offered once";
        reward->Claim();
        EXPECT_EQ(coins(), 100);
        now += kDay;
        EXPECT_EQ(reward->streakDay(), 2) << "the streak goes on from today";
        // Restores the clock, so the next case counts its days from the same today.
        now -= kDay;
    }
    EXPECT_EQ(log.count("taking it for a clock error"), 2);
}

TEST_F(DailyRewards, AVideoPaysTwiceOnceAndNothingWithoutAnAdOrAfterTheDayIsPaid) {
    std::function<void()> pending;
    reward->askRewardedVideo = [&](std::function<void()> onReward) { pending = std::move(onReward); };
    // A saved day of yesterday makes this a return visit, not a first one, so the reward is on
    // offer; with no streak saved it is day 1, and the video pays 2 x 100.
    prefs().setInt(DailyReward::kDayKey, static_cast<int>(DailyReward::localDay(kNoon - kDay)));
    frames(1);
    reward->ClaimDouble();
    ASSERT_TRUE(pending);
    EXPECT_EQ(coins(), 0) << "nothing is paid before the video's reward";
    EXPECT_TRUE(panel->activeSelf());
    pending();
    EXPECT_EQ(coins(), 200);
    EXPECT_FALSE(panel->activeSelf());
    pending();  // a reward delivered twice by a faulty network
    EXPECT_EQ(coins(), 200);

    now += kDay;
    reward->askRewardedVideo = nullptr;
    // The day stays unpaid, so the player can still take the ordinary claim.
    reward->ClaimDouble();
    EXPECT_EQ(coins(), 200) << "no ad manager: the double claim does nothing";
    EXPECT_TRUE(reward->available());
}

TEST_F(DailyRewards, APaidDayKeepsThePanelClosedInTheNextSceneAndAfterARestart) {
    prefs().setInt(DailyReward::kDayKey, static_cast<int>(DailyReward::localDay(kNoon - kDay)));
    frames(1);
    ASSERT_TRUE(reward->available());
    reward->Claim();
    // A new panel on the same store, as the next visit of the menu builds it.
    auto* again = GameObject::create("DailyReward2")->addComponent<DailyReward>();
    auto* panel2 = GameObject::create("Panel2");
    // One hour later is still the day just paid.
    again->clock = [this] { return now + 3600; };
    again->panel = panel2;
    frames(1);
    EXPECT_FALSE(panel2->activeSelf());
    EXPECT_EQ(prefs().getInt(DailyReward::kStreakKey, 0), 1);
}

}  // namespace
}  // namespace br
