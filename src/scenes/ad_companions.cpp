/*
 * Builds the objects for the consent flow and the app-open ad, taking the ad settings from
 * adsContent().
 */
#include "scenes/ad_companions.h"

#include "ads/app_open_manager.h"
#include "ads/gdpr_tarn_manager.h"
#include "platform/core/game_object.h"
#include "scenes/ads_content.h"

namespace br {

void buildAdCompanions(bool firstStart) {
    const AdsContent& ads = adsContent();
    if (firstStart) GameObject::create("GDPR_TarnManager")->addComponent<GDPR_TarnManager>();

    GameObject* open = GameObject::create("appOpenManager");
    // Kept inactive while its fields are filled in, so that the activation at the end finds all
    // three set.
    open->setActive(false);
    auto* app = open->addComponent<appOpenManager>();
    app->TestAds = ads.EnableTestModeAds;
    app->Admob_App_Open = ads.appOpenUnit;
    app->showWhenFirstLoaded = firstStart;
    open->setActive(true);
}

}  // namespace br
