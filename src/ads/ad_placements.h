#pragma once
// Where the game asks for ads: small components dropped into the scenes that call the ad manager when
// their scene starts, when their object is enabled or disabled, or when a button bound to them is
// pressed. Every call looks the manager up again and is skipped when there is none. Banners shown by
// the placements sit at the bottom left.

#include <array>
#include <string>

#include "platform/core/component.h"

namespace br {

/// The store pages the cross-promotion buttons open (content), by button: A, B, C, D, E.
struct CrossPromoPages {
    std::array<std::string, 5> pages;
    /// Opens page `index` (0 = A) through the platform's URL opener; an empty page does nothing.
    void open(size_t index) const;
};

/// Menu scenes: an interstitial load and the small banners at start.
class AdsCalling : public Component {
  public:
    /// The scene shows the medium banner instead of small banner 1.
    bool IsBigBannerActive = false;
    CrossPromoPages crossPromo;

    void start() override;
    void LoadInterstitial();
    void ShowSmartBanners();
    /// Button: shows the loaded interstitial, then asks for a new one 0.5 s later.
    void ShowInterstitial();
    void CrossPromoA();
    void CrossPromoB();
};

/// Gameplay and selection scenes: an interstitial load and both small banners at start.
class ShowIntersialad : public Component {
  public:
    /// The scene does not show small banner 1 at start.
    bool isMode = false;
    CrossPromoPages crossPromo;

    void start() override;
    void LoadInterstitial();
    void ShowSmartBanners1();
    void ShowSmartBanners2();
    void HideSmartBanners1();
    /// Button: shows the loaded interstitial, then asks for a new one 0.5 s later.
    void ShowInterstitial();
    void ShowbigBanner();
    void hidebigBanner();
    void CrossPromoC();
    void CrossPromoD();
    void CrossPromoE();
};

/// On a panel: opening it swaps small banner 1 for the medium banner, closing it swaps them back.
class Showbigbanner : public Component {
  public:
    /// Show the medium banner 0.3 s after the panel opens instead of at once.
    bool IsModeSelection = false;

    void onEnable() override;
    void onDisable() override;
    void ShowBigBanner();
};

/// On a gameplay panel: the medium banner while it is open; its button puts small banner 1 back.
class ShowbigbannerGamePlay : public Component {
  public:
    void onEnable() override;
    void HideBigBanner();
};

/// On a panel: the medium banner while it is open, small banner 1 again when it closes.
class ShowingBigBanner : public Component {
  public:
    void onEnable() override;
    void onDisable() override;
};

/// Schedules "EnableAds" on its own object `time` seconds after its scene starts. What that should
/// enable was never decided: the call finds nothing to run and logs so.
class EnableAdsCall : public Component {
  public:
    /// Seconds after the scene starts.
    float time = 0.0f;

    void start() override;
};

}  // namespace br
