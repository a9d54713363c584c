#include "frontend/fake_loading_scene.h"

#include "ads/ads_handler.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace br {

void loading_bar::advance(Image& bar) {
    if (bar.fillAmount() < 1.0f) bar.setFillAmount(bar.fillAmount() + Time::deltaTime() * kFillPerSecond);
}

void loading_bar::reportMissingBar(const Component& owner, std::string_view type) {
    Log::error(std::string(type) + " on '" + owner.gameObject()->path() + "' has no filBar; it does nothing");
}

void FakeLoadingScene::onEnable() {
    if (Image* bar = filBar.get())
        bar->setFillAmount(0.0f);
    else
        loading_bar::reportMissingBar(*this, "FakeLoadingScene");
    if (AdsHandler* ads = findAdsHandler()) ads->ShowMediumBanner(AdPosition::BottomLeft);
    if (AdsHandler* ads = findAdsHandler()) ads->Hide_SmallBanner1Event();
}

void FakeLoadingScene::update() {
    Image* bar = filBar.get();
    if (!bar) return;
    // The text follows the step, so it shows the fill the bar has now (and "100 %" when it is full).
    loading_bar::advance(*bar);
    const float fill = bar->fillAmount();
    LoadingCount = fill * 100.0f;
    LoadingCountint = static_cast<int32_t>(LoadingCount);
    if (Text* text = LoadingCountTEXT.get()) text->setText(std::to_string(LoadingCountint) + " %");

    if (fill >= loading_bar::kSwitchMark && !medium) {
        if (AdsHandler* ads = findAdsHandler()) ads->HideMediumBannerEvent();
        if (AdsHandler* ads = findAdsHandler()) ads->Show_SmallBanner1();
        medium = true;
    }
    if (fill >= 1.0f && !oneTime) {
        // Requested once: a name missing from the build logs its error here and the bar stays full.
        SceneManager::get().loadScene(sceneName);
        oneTime = true;
    }
}

}  // namespace br
