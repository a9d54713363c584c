/*
 * Decides what a press on a video button does: it plays a ready ad, or shows a notice and requests
 * a load. askForRewardedAd checks only the format whose turn it is, so that check and the load
 * must follow the same nextRewardedFormat() value. The notice is one reused object, found by name,
 * whose timer show() restarts and update() runs down.
 */
#include "ads/rewarded_ask.h"

#include <cmath>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"

namespace br {
namespace {

bool nextReady(AdsHandler& ads) {
    if (ads.nextRewardedFormat() != 0) return ads.IsRewardedInterstitialAdReady();
    // The video may come from the second network, which only the shared status slot tells of.
    return ads.IsRewardedAdReady() || AdsHandler::rAdStatus() == AdsLoadingStatus::Loaded;
}

}  // namespace

bool askForRewardedAd(AdsHandler& ads, AdsHandler::RewardUserDelegate reward) {
    if (nextReady(ads)) {
        ads.ShowRewardedAdsBoth(std::move(reward));
        return true;
    }
    // The reward callback is dropped on this path: an ad that loads later pays nothing until the
    // player presses again.
    Log::info("video button: no rewarded ad is ready; asked for one");
    NoVideoNotice::show(kNoVideoMessage);
    if (ads.nextRewardedFormat() == 0)
        ads.LoadRewardedVideo();
    else
        ads.LoadRewardedInterstitial();
    return false;
}

void NoVideoNotice::show(const std::string& text) {
    NoVideoNotice* notice = nullptr;
    if (GameObject* g = findAnyByName("NoVideoMessage")) notice = g->getComponent<NoVideoNotice>();
    // Also reached when an object of that name exists but carries no NoVideoNotice.
    if (!notice) {
        // Above the bottom banner's band (100 reference pixels), across the middle of the screen.
        GameObject* g = GameObject::create("NoVideoMessage");
        auto* r = g->addComponent<RectLayout>();
        r->anchor = {0.5f, 0.0f};
        r->offset = {0.0f, 150.0f};
        r->size = {760.0f, 64.0f};
        g->addComponent<Image>()->color = Color{0.08f, 0.09f, 0.12f, 0.92f};
        GameObject* line = GameObject::create("NoVideoText", g);
        line->addComponent<RectLayout>()->stretch = true;
        auto* t = line->addComponent<Text>();
        t->fontSize = 26.0f;
        notice = g->addComponent<NoVideoNotice>();
    }
    GameObject* g = notice->gameObject();
    for (const auto& child : g->children())
        if (auto* t = child->getComponent<Text>()) t->setText(text);
    // Pressing again while the notice is visible gives it a full kSeconds more.
    notice->shown_ = 0.0f;
    g->setActive(true);
}

void NoVideoNotice::update() {
    const float dt = Time::unscaledDeltaTime();
    // A NaN step would make shown_ NaN, and the comparison below would then never hide the notice.
    if (std::isfinite(dt) && dt > 0.0f) shown_ += dt;
    if (shown_ >= kSeconds) gameObject()->setActive(false);
}

}  // namespace br
