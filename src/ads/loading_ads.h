#pragma once
// The loading overlay through which AdsHandler::ShowInt shows an interstitial: 0.2 s after the overlay
// opens the interstitial is asked for, 0.1 s later the caller is called back, and the overlay closes then
// (IsTimeScaled) or 0.1 s after that.

#include "ads/ads_handler.h"
#include "platform/core/component.h"

namespace br {

class LoadingAds : public Component {
  public:
    /// The ad manager whose interstitial is shown.
    Handle<AdsHandler> handler;
    /// Called after the interstitial request; set by ShowInt, never cleared.
    static AdsHandler::AfterLoading& Notify();
    bool IsTimeScaled = false;

    void onEnable() override;
    void ShowInt();
    void ShowNextScreen();
    void DisableLoading();
};

}  // namespace br
