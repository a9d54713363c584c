/*
 * Builds the daily-reward dialogue and wires it to a DailyReward component. The component gets the
 * coin table, the panel, the texts it may update and a way to ask for a video, and the three
 * buttons call its methods. The table comes from the runtime's DailyRewardsContent, which is
 * loaded here if nothing has done so before.
 */
#include "scenes/daily_reward_panel.h"

#include "ads/ads_handler.h"
#include "ads/rewarded_ask.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/daily_reward.h"
#include "scenes/content.h"
#include "scenes/daily_rewards_content.h"
#include "scenes/ui_helpers.h"

namespace br {
namespace {

const std::vector<int>& dailyRewards() {
    DailyRewardsContent& c = Runtime::current().local<DailyRewardsContent>();
    if (!c.loaded) {
        // Start-up loads it (and stops on a bad file); this is for scenes built without the content.
        try {
            loadDailyRewards(contentDir());
        } catch (const ContentError& e) {
            // A bad file does not stop the scene. Setting loaded along with the built-in table
            // means the file is not tried, nor the error logged, again in this runtime.
            Log::error(std::string("daily reward: ") + e.what() + "; using the built-in rewards");
            c.rewards = DailyReward::defaultRewards();
            c.loaded = true;
        }
    }
    return c.rewards;
}

}  // namespace

void buildDailyRewardPanel(GameObject* root) {
    GameObject* box = ui::dialogue("DailyRewardPanel", root, {640.0f, 420.0f});
    // The component goes on the parent of the box, which is also what it gets as its panel, while
    // the labels and buttons go inside the box.
    GameObject* dialogue = box->parent();
    auto* reward = dialogue->addComponent<DailyReward>();
    reward->rewards = dailyRewards();
    reward->panel = dialogue;
    reward->askRewardedVideo = [](std::function<void()> onReward) {
        // The handler is looked up at each request, not stored. When there is none, onReward is
        // dropped without being called.
        if (AdsHandler* ads = findAdsHandler()) askForRewardedAd(*ads, std::move(onReward));
    };
    ui::label("Title", box, ui::at({0.5f, 1.0f}, {0.0f, -50.0f}, {560.0f, 60.0f}), "DAILY REWARD", 44.0f);
    reward->dayText =
        ui::label("DayText", box, ui::at({0.5f, 1.0f}, {0.0f, -115.0f}, {560.0f, 40.0f}), "Day 1");
    ui::label("Come back", box, ui::at({0.5f, 1.0f}, {0.0f, -155.0f}, {560.0f, 32.0f}),
              "Come back tomorrow for more", 22.0f);
    Text* amount = ui::label("RewardText", box, ui::centred({0.0f, 10.0f}, {400.0f, 70.0f}), "100", 56.0f);
    amount->color = ui::colors::bar;
    reward->rewardText = amount;
    ui::bind(ui::button("Claim", box, ui::at({0.5f, 0.0f}, {-150.0f, 130.0f}, {260.0f, 76.0f}), "Collect"),
             reward, &DailyReward::Claim);
    ui::bind(ui::button("ClaimDouble", box, ui::at({0.5f, 0.0f}, {150.0f, 130.0f}, {260.0f, 76.0f}),
                        "Video: x2", {}, ui::colors::accent),
             reward, &DailyReward::ClaimDouble);
    ui::bind(
        ui::button("CloseDailyReward", box, ui::at({0.5f, 0.0f}, {0.0f, 45.0f}, {200.0f, 56.0f}), "Later"),
        reward, &DailyReward::Close);
}

}  // namespace br
