// The prize wheel and its panel: weighted choice, a spin that takes game time and ends on its piece,
// the free spin paid at once, re-spins only through a rewarded video's reward, and claiming them.
#include "garage/demo_wheels.h"

#include <gtest/gtest.h>

#include "progress/save_data.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

// Builds prizes from pairs of amount and chance. The label is the amount as text, which is why the
// log line expected below names the piece 50.
std::vector<PrizePiece> pieces(std::initializer_list<std::pair<int32_t, float>> amountsAndChances) {
    std::vector<PrizePiece> out;
    for (auto [amount, chance] : amountsAndChances)
        out.push_back({"coin", std::to_string(amount), amount, chance, 0, Color::white()});
    return out;
}

TEST(SpinWheelPick, ChancesWeighTheChoiceAndPiecesWithoutChanceNeverComeUp) {
    // The chances add up to 100, so u is split at 0.5 and 0.75. A draw of 0.5 skips the empty
    // share of piece 1 and lands on piece 2, and 1.0 must still give the last piece.
    auto p = pieces({{10, 50.0f}, {20, 0.0f}, {30, 25.0f}, {40, 25.0f}});
    struct Case {
        double u;
        int32_t piece;
    };
    for (Case c : {Case{0.0, 0}, Case{0.49, 0}, Case{0.5, 2}, Case{0.74, 2}, Case{0.75, 3}, Case{1.0, 3}})
        EXPECT_EQ(SpinWheel::pick(p, c.u), c.piece) << c.u;
    // With no positive chance there is nothing to choose, and the result is -1. NAN must not count
    // as a chance either, since it would spoil any sum it entered.
    EXPECT_EQ(SpinWheel::pick(pieces({{1, 0.0f}, {2, -5.0f}, {3, NAN}}), 0.5), -1);
    EXPECT_EQ(SpinWheel::pick({}, 0.5), -1);
}

// The scene callback assigns these pointers anew on each load, so a test can reload the menu and
// go on with the new objects.
class Wheel : public test::World {
  protected:
    Wheel() {
        addScene("Menu", [this](Scene&) {
            GameObject* panel = GameObject::create("spinnerObj");
            wheel = GameObject::create("prizeWheel", panel)->addComponent<SpinWheel>();
            // A single piece with the whole chance makes the random spin certain, so the tests can
            // expect exact amounts.
            wheel->prizes = pieces({{50, 100.0f}});
            wheel->spinDuration = 2.0f;
            GameObject* spin = GameObject::create("SpinBtn", panel);
            spinBtn = spin->addComponent<Button>();
            caption = GameObject::create("Caption", spin)->addComponent<Text>();
            demo = panel->addComponent<DemoWHEELS>();
            demo->uiSpinButton = spinBtn;
            demo->uiSpinButtonText = caption;
            demo->prizeWheel = wheel;
            demo->claimButton = GameObject::create("claimButton", panel);
            demo->noThanksBtn = GameObject::create("noThanksBtn", panel);
            demo->rewardText = GameObject::create("rewardText", panel)->addComponent<Text>();
            demo->RewardIcon = GameObject::create("RewardIcon", panel);
            demo->RewardIcon->setActive(false);
            demo->coinsParticles = GameObject::create("coinsParticles", panel);
            demo->coinsParticles->setActive(false);
            demo->spinnerObj = panel;
        });
        loadNow("Menu");
        frames(1);
        prefs().setInt("coins", 1000);
    }
    int coins() { return prefs().getInt("coins"); }

    SpinWheel* wheel = nullptr;
    Button* spinBtn = nullptr;
    Text* caption = nullptr;
    DemoWHEELS* demo = nullptr;
};

TEST_F(Wheel, TheFreeSpinTakesGameTimeAndPaysExactlyItsPiece) {
    EXPECT_FALSE(demo->claimButton->activeSelf());
    ASSERT_TRUE(spinBtn->click());
    EXPECT_TRUE(wheel->isSpinning());
    EXPECT_FALSE(spinBtn->interactable);
    EXPECT_EQ(caption->text(), "Spinning");
    EXPECT_FALSE(demo->noThanksBtn->activeSelf());
    seconds(1.0);
    EXPECT_EQ(coins(), 1000);  // still turning
    // The spin lasts 2 seconds of game time. One has passed, the 5 paused ones must not count, and
    // the 1.1 that follow finish it.
    Time::setTimeScale(0.0f);
    seconds(5.0);
    EXPECT_TRUE(wheel->isSpinning());  // stands still while the game is paused
    Time::setTimeScale(1.0f);
    seconds(1.1);
    EXPECT_FALSE(wheel->isSpinning());
    EXPECT_EQ(wheel->pieceAtPointer(), 0);
    // The free spin pays as soon as it ends: 1000 plus 50, without a claim.
    EXPECT_EQ(coins(), 1050);
    EXPECT_EQ(caption->text(), "Spin Again");
    EXPECT_TRUE(spinBtn->interactable);
    EXPECT_TRUE(demo->claimButton->activeSelf());
    EXPECT_TRUE(demo->RewardIcon->activeSelf());
    EXPECT_TRUE(log.contains(
        " <b>Index:</b> 0           <b>Name:</b> 50\n <b>Amount:</b> 50      <b>Chance:</b> 100%"));
}

TEST_F(Wheel, ReSpinsNeedTheVideosRewardAndTheClaimPaysThemOnce) {
    spinBtn->click();
    seconds(2.1);
    ASSERT_EQ(coins(), 1050);

    // The free spin is used up, so this click needs a video.
    spinBtn->click();  // no ad manager: nothing happens
    EXPECT_FALSE(wheel->isSpinning());

    auto* ads = GameObject::create("Ads")->addComponent<test::RecordingAds>();
    ads->rewardAtOnce = false;
    // A different amount from the first 50 keeps the two spins apart in the sums below.
    wheel->prizes = pieces({{20, 100.0f}});
    spinBtn->click();
    EXPECT_EQ(ads->count("ShowRewardedVideo"), 1);
    EXPECT_FALSE(wheel->isSpinning());  // only the reward spins
    ads->pendingReward();
    EXPECT_TRUE(wheel->isSpinning());
    seconds(2.1);
    // The text shows the total of both spins, 50 plus 20. The claim must add just the unpaid 20,
    // because the 50 is already in the balance.
    EXPECT_EQ(demo->rewardText->text(), "70");
    EXPECT_EQ(coins(), 1050);  // shown, not yet paid
    demo->claimBtn();
    EXPECT_EQ(coins(), 1070);
    EXPECT_FALSE(demo->claimButton->activeSelf());
    // Called directly, since the button is hidden by now. A repeated claim must find nothing left
    // to pay.
    demo->claimBtn();
    EXPECT_EQ(coins(), 1070);  // once
}

TEST_F(Wheel, ANewSceneGivesANewFreeSpin) {
    spinBtn->click();
    seconds(2.1);
    loadNow("Menu");
    frames(1);
    // There is no ad manager in this test, so a used-up free spin would leave the wheel still.
    // That it turns shows that the reload brought a new one.
    spinBtn->click();
    EXPECT_TRUE(wheel->isSpinning());
    EXPECT_EQ(caption->text(), "Spinning");
}

}  // namespace
}  // namespace br
