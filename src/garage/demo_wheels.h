#pragma once
// The prize-wheel panel of the main menu. The first spin each time the panel is created is free and pays
// its prize into "coins" at once; after that the spin button asks for a rewarded video, and only the
// video's reward spins again. Re-spin prizes add to a running total on the panel, which the claim
// button pays into "coins" once.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/services/spin_wheel.h"
#include "platform/ui/widgets.h"

namespace br {

class DemoWHEELS : public Component {
  public:
    static constexpr const char* kSpinning = "Spinning";
    static constexpr const char* kSpinAgain = "Spin Again";

    Handle<Button> uiSpinButton;
    Handle<Text> uiSpinButtonText;
    Handle<SpinWheel> prizeWheel;
    Handle<GameObject> claimButton;
    Handle<GameObject> noThanksBtn;
    /// The running total of the free spin's prize and the re-spin prizes.
    Handle<Text> rewardText;
    Handle<GameObject> RewardIcon;
    /// True once the free spin has been used.
    bool oneTime = false;
    Handle<GameObject> coinsParticles;
    Handle<GameObject> spinnerObj;

    /// Hides the claim button and attaches the spin-button handler.
    void start() override;

    /// The spin button: the free spin, then a rewarded video whose reward spins again.
    void spinPressed();
    /// Reward of the video: a re-spin.
    void SipnReward();
    /// A spin like the free one whose result counts as a re-spin.
    void rewardDone();
    /// Hides the claim button, shows the coin effect and pays the re-spin winnings not yet paid.
    void claimBtn();
    /// Closes the wheel panel.
    void spinnerOff();

    int32_t amount() const { return ammount; }
    /// Re-spin winnings the claim button would pay now.
    int32_t unclaimed() const { return ammount - freePrize_ - claimed_; }

  private:
    void onFreeSpinEnd(const PrizePiece& piece);
    void onReSpinEnd(const PrizePiece& piece);
    /// Log line, spin button back, prize icon.
    void showResult(const PrizePiece& piece);
    void startSpin(void (DemoWHEELS::*handler)(const PrizePiece&));

    int32_t ammount = 0;
    int32_t freePrize_ = 0;  // paid when it was won
    int32_t claimed_ = 0;    // re-spin winnings already paid
};

}  // namespace br
