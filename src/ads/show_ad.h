#pragma once
// The ad test panel: buttons that ask the ad manager for each format.

#include "platform/core/component.h"

namespace br {

class GameObject;

class showAD : public Component {
  public:
    /// Activated when a rewarded ad pays.
    Handle<GameObject> reward;

    void showBanner();
    void loadInter();
    void showInt();
    void showReward();
    void rewardDone();
    void bigBanner();
};

}  // namespace br
