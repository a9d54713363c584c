#pragma once
// What a video button does. The ad manager shows whichever rewarded format it turns to next, ready or
// not, and tells nobody when there was nothing to show; a button must not fail silently, so it asks here:
// a ready ad plays, and without one the player reads that there is none right now while the manager is
// asked to load it. The message never pays.

#include <string>

#include "ads/ads_handler.h"
#include "platform/core/component.h"

namespace br {

inline constexpr const char* kNoVideoMessage = "No video available right now, try again in a moment";

/// Plays the rewarded ad ShowRewardedAdsBoth turns to next when it is ready (true); otherwise shows
/// kNoVideoMessage for a few seconds and asks the manager to load that format through its own load
/// (false).
bool askForRewardedAd(AdsHandler& ads, AdsHandler::RewardUserDelegate reward);

/// The short message on screen ("NoVideoMessage"), above the bottom banner; it hides itself after
/// kSeconds of real time (a panel may have stopped game time).
class NoVideoNotice : public Component {
  public:
    static constexpr float kSeconds = 3.0f;
    /// Shows `text`, on the notice of the loaded scenes (made on first use).
    static void show(const std::string& text);
    void update() override;

  private:
    float shown_ = 0.0f;
};

}  // namespace br
