#pragma once
// The world fixture with the real ad manager on a scripted network: the test answers every load, sends
// every ad event and picks the thread it arrives on.

#include <memory>
#include <string>
#include <vector>

#include "ads/tarn_admob_ads_manager.h"
#include "platform/ads/ads_platform.h"
#include "platform/ads/scripted_network.h"
#include "support/world.h"

namespace br::test {

class AdsWorld : public World {
  protected:
    using On = ScriptedAdNetwork::On;

    AdsWorld();

    /// Identifiers of the test record (production differs in every field).
    static TarnADMobID testIds();
    static TarnADMobID productionIds();

    /// Creates the manager in a scene and runs its first frame (both networks asked to start).
    TarnAdmobAdsManager* makeManager(bool testMode = true);
    /// Start-up with one ready "MobileAds" adapter; the test continues with the five requests pending.
    TarnAdmobAdsManager* readyManager();
    /// The pending load of `unit` answered with an ad; returns it as the format's type.
    template <class Ad>
    std::shared_ptr<Ad> fill(const std::string& unit) {
        return std::dynamic_pointer_cast<Ad>(net->answerLoad(unit));
    }
    /// The manager's analytics events since the previous call (the networks' own "adnet." events left out).
    std::vector<std::string> newEvents() { return managerEvents(analytics.take()); }
    static std::vector<std::string> managerEvents(const std::vector<std::string>& events);

    ScriptedAdNetwork* net = nullptr;
    TarnAdmobAdsManager* ads = nullptr;
};

}  // namespace br::test
