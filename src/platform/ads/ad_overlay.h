#pragma once
// What the player sees of ads: the full-screen overlay of an ad being shown (AdOverlay, closed by its
// "closeAd" button, with a countdown on rewarded formats) and the scene objects of banner views. Both are
// ordinary widgets kept across scene loads, so the window draws them on top of the scene and the
// automation driver finds and clicks them by name. An open overlay holds the game's focus: the game
// stands still under it until it closes.

#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/ads/ad_types.h"
#include "platform/core/component.h"

namespace br {

class BannerView;
class GameObject;
class Text;
class Button;
class Image;

struct AdOverlayDesc {
    /// Shown under the creative, e.g. "Simulated network".
    std::string network;
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    /// Seconds the player watches before the reward is earned; 0: no reward countdown.
    float rewardSeconds = 0.0f;
    /// Seconds before the close button appears.
    float closeAfterSeconds = 0.0f;
    /// Main thread, once, when the reward countdown ends.
    std::function<void()> rewardEarned;
    std::function<void()> clicked;
    /// Main thread, once; `watched` tells whether the countdown had ended.
    std::function<void(bool watched)> closed;
};

class AdOverlay : public Component {
  public:
    /// Opens an overlay named "AdOverlay" on top of everything; null while another one is open.
    static AdOverlay* open(AdOverlayDesc desc);
    /// The open overlay, or null.
    static AdOverlay* current();

    void update() override;
    void onDestroy() override;
    /// Closes the overlay (the "closeAd" button; it appears after closeAfterSeconds).
    void closeAd();
    /// The player taps the ad ("clickAd").
    void clickAd();
    /// Seconds of the reward countdown still to watch.
    float secondsLeft() const;
    bool rewardDone() const { return rewardDone_; }

  private:
    void refresh();
    void giveBackFocus();

    AdOverlayDesc desc_;
    float elapsed_ = 0.0f;
    bool rewardDone_ = false;
    bool closing_ = false;
    bool holdsFocus_ = false;
    Handle<Text> countdown_;
    Handle<Image> progress_;
    Handle<GameObject> closeButton_;
};

/// The scene objects of banner views, one per view, named after it. Main thread.
class BannerObjects {
  public:
    /// Creates or updates the view's object: at its position and size, active while shown.
    static void update(BannerView& view);
    static void remove(uint64_t viewId);
    /// The object of a view (null when it has none).
    static GameObject* objectOf(uint64_t viewId);
    /// What a banner of `size` covers, in pixels of the reference screen (RectLayout::kReference).
    static glm::vec2 referenceSize(AdSize size);
    /// Whether two views, at their positions, would cover some of the same pixels of the screen
    /// (Input::screenSize), whether or not they show.
    static bool overlap(const BannerView& a, const BannerView& b);
};

}  // namespace br
