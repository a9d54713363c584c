// The consent flow and the app-open ad, on a scripted network.
#include <gtest/gtest.h>

#include "ads/app_open_manager.h"
#include "ads/gdpr_tarn_manager.h"
#include "platform/ads/ads_platform.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/scripted_network.h"
#include "platform/ads/simulated_network.h"
#include "platform/services/application.h"
#include "support/world.h"

namespace br {
namespace {

using On = ScriptedAdNetwork::On;

// Steps through the consent flow and the life of the app-open ad by answering each network call by
// hand. ConsentFlow installs the scripted network and hands out consent answers; AppOpen builds on
// it, adding a manager and a clock the test can move, since the start's ad also depends on the
// consent status. The last fixture swaps in the simulated network, where a real panel is clicked.
// Answers and events take effect in the frame run after them, so the helpers run one themselves
// and direct events are followed by one.
class ConsentFlow : public test::World {
  protected:
    // The platform takes ownership of the network, and net refers to the object it now holds.
    ConsentFlow() : net(AdsPlatform::current().use(std::make_unique<ScriptedAdNetwork>())) {}
    // Answers the oldest pending consent call.
    void answer(const AdError* error = nullptr) {
        ASSERT_FALSE(net.consentCalls.empty());
        // The callback is moved out and removed before it runs, because running it can queue the
        // next consent call in the same list. Calls are answered in the order in which they were
        // made.
        auto done = std::move(net.consentCalls.front());
        net.consentCalls.erase(net.consentCalls.begin());
        done(error);
        frames(1);
    }
    ScriptedAdNetwork& net;
};

TEST_F(ConsentFlow, ARequiredConsentShowsTheFormUntilItIsObtained) {
    net.formAvailable = true;
    net.status = static_cast<int>(ConsentStatus::Required);
    GameObject::create("GDPR")->addComponent<GDPR_TarnManager>();
    frames(1);
    EXPECT_EQ(net.calls, std::vector<std::string>{"consent update"});
    answer();
    EXPECT_EQ(net.calls.back(), "consent load form");
    answer();
    EXPECT_EQ(net.calls.back(), "consent show form");
    // Changed before the form's callback is answered, so the manager finds the consent obtained
    // when it looks at the status after the form closes.
    net.status = static_cast<int>(ConsentStatus::Obtained);  // the player answered
    answer();
    EXPECT_EQ(net.calls.back(), "consent load form") << "loaded again after the answer";
    answer();
    EXPECT_EQ(net.calls, (std::vector<std::string>{"consent update", "consent load form", "consent show form",
                                                   "consent load form"}))
        << "obtained: not shown again";
}

TEST_F(ConsentFlow, NoFormOrAnErrorEndsTheFlow) {
    GameObject::create("GDPR")->addComponent<GDPR_TarnManager>();
    frames(1);
    answer();
    // The update succeeded, but formAvailable was left unset, so the flow stops after one call.
    EXPECT_EQ(net.calls, std::vector<std::string>{"consent update"}) << "no form available: none loaded";

    net.formAvailable = true;
    GameObject::create("GDPR2")->addComponent<GDPR_TarnManager>();
    frames(1);
    AdError e{3, "the service is down"};
    answer(&e);
    EXPECT_TRUE(log.contains(LogLevel::Error, "the service is down"));
    // A form is available this time, so it is the error alone that keeps the manager from loading
    // it.
    EXPECT_EQ(net.calls.back(), "consent update");
}

class AppOpen : public ConsentFlow {
  protected:
    // The manager is set up before any frame has run, so the tests can still change its settings
    // ahead of its first load.
    AppOpen() {
        GameObject* g = GameObject::create("appOpenManager");
        manager = g->addComponent<appOpenManager>();
        manager->Admob_App_Open = "backroad/app-open";
        // Reads the fixture's now at every call, so changing that field ages a loaded ad without
        // waiting.
        manager->clock = [this] { return now; };
    }
    // Loads an ad: answers the pending load.
    std::shared_ptr<FullScreenAd> loaded() {
        // Needs a pending load: tests run a frame first to let the manager ask for one.
        auto ad = net.answerLoad("backroad/app-open");
        frames(1);
        return ad;
    }
    int shows() const { return static_cast<int>(net.callsStartingWith("show app open").size()); }

    double now = 1'000'000.0;
    appOpenManager* manager = nullptr;
};

TEST_F(AppOpen, StartsLoadingAndShowsAnAdOnlyWhileItIsFreshAndNotOnScreen) {
    frames(1);
    EXPECT_EQ(appOpenManager::instance(), manager);
    EXPECT_EQ(manager->gameObject()->scene(), &rt().scenes().persistentScene());
    EXPECT_TRUE(log.contains("load"));
    EXPECT_FALSE(manager->IsAdAvailable());
    manager->showAppOpen();
    EXPECT_EQ(shows(), 0);

    auto ad = loaded();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(log.contains("App open ad loaded"));
    EXPECT_TRUE(manager->IsAdAvailable());
    // One second short of the limit the ad is still available; one second later its age equals the
    // limit and it is not. The limit itself therefore counts as too old.
    now += appOpenManager::kAvailableSeconds - 1.0;
    EXPECT_TRUE(manager->IsAdAvailable());
    now += 1.0;
    EXPECT_FALSE(manager->IsAdAvailable()) << "four hours old";
    manager->showAppOpen();
    EXPECT_EQ(shows(), 0);

    // Takes the clock back so that the same ad is two hours old and can be shown without another
    // load.
    now -= 2.0 * 3600.0;
    manager->showAppOpen();
    EXPECT_EQ(shows(), 1);
    net.fire(*ad, AdEvent::Impression, On::WorkerThread);
    frames(1);
    EXPECT_TRUE(manager->isShowingAd());
    EXPECT_TRUE(log.contains("Displayed app open ad"));
    manager->showAppOpen();
    EXPECT_EQ(shows(), 1) << "not shown twice while on screen";

    // Taken before the close event, so the check below sees exactly one further load, with the
    // used ad no longer available.
    const size_t loadsBefore = net.callsStartingWith("load app open").size();
    net.fire(*ad, AdEvent::Closed, On::WorkerThread);
    frames(1);
    EXPECT_TRUE(log.contains("Closed app open ad"));
    EXPECT_FALSE(manager->isShowingAd());
    EXPECT_FALSE(manager->IsAdAvailable());
    EXPECT_EQ(net.callsStartingWith("load app open").size(), loadsBefore + 1) << "a new load after closing";
}

TEST_F(AppOpen, AFailedShowLoadsAgainAndASecondManagerRemovesItself) {
    frames(1);
    auto ad = loaded();
    // A handle turns false once its object is destroyed, which lets the test see that the second
    // manager removed itself and the first stayed the instance.
    Handle<GameObject> second(GameObject::create("appOpenManager2"));
    second->addComponent<appOpenManager>();
    frames(2);
    EXPECT_FALSE(second);
    EXPECT_EQ(appOpenManager::instance(), manager);

    manager->showAppOpen();
    const size_t loadsBefore = net.callsStartingWith("load app open").size();
    AdError e{1, "could not open"};
    net.fire(*ad, AdEvent::FailedToOpen, On::WorkerThread, &e);
    frames(1);
    // An ad that failed to open is dropped, not kept for another try, and one new load replaces
    // it.
    EXPECT_FALSE(manager->IsAdAvailable());
    EXPECT_EQ(net.callsStartingWith("load app open").size(), loadsBefore + 1);
}

TEST_F(AppOpen, ComingBackAfterAMinuteInTheBackgroundShowsTheAd) {
    frames(1);
    loaded();
    // The argument is the time spent away in seconds: 20 is too short and 75 is long enough, with
    // the same loaded ad waiting both times.
    Application::returnedToForeground(20.0);
    frames(1);
    EXPECT_EQ(shows(), 0) << "a short switch away shows nothing";
    Application::returnedToForeground(75.0);
    frames(1);
    EXPECT_EQ(shows(), 1);
}

TEST_F(AppOpen, TheStartsAdWaitsForTheConsentQuestionAndIsDroppedOnTheNextScreen) {
    // Has to be set before the first frame and the first load, as this ad is shown by the manager
    // itself without a call to showAppOpen.
    manager->showWhenFirstLoaded = true;
    GameObject::create("GDPR")->addComponent<GDPR_TarnManager>();
    net.status = static_cast<int>(ConsentStatus::Required);
    frames(1);
    loaded();
    frames(3);
    EXPECT_EQ(shows(), 0) << "consent is still to be given";
    // No consent callback is answered in this test; the change of status alone releases the
    // waiting ad within one frame.
    net.status = static_cast<int>(ConsentStatus::Obtained);
    frames(1);
    EXPECT_EQ(shows(), 1);
}

TEST_F(AppOpen, TheStartsAdIsNotShownOnceThePlayerHasMovedOn) {
    manager->showWhenFirstLoaded = true;
    addScene("Menu", [](Scene&) {});
    addScene("Next", [](Scene&) {});
    // Done by hand here, because the scene loads that follow would otherwise take the manager away
    // with the scene it was created in.
    manager->gameObject()->dontDestroyOnLoad();
    loadNow("Menu");
    frames(1);
    ASSERT_TRUE(rt().scenes().loadScene("Next"));
    frames(1);
    // The ad arrives only after the change from Menu to Next, so the request to show it at the
    // start has lapsed, even though the load itself succeeded.
    loaded();
    frames(2);
    EXPECT_EQ(shows(), 0);
}

TEST_F(AppOpen, TestAdsUseTheSampleUnit) {
    manager->TestAds = true;
    frames(1);
    // The sample unit replaces the one set in the fixture's constructor, and the single load that
    // follows already uses it.
    EXPECT_EQ(manager->Admob_App_Open, appOpenManager::kSampleAppOpenUnit);
    EXPECT_EQ(
        net.callsStartingWith(std::string("load app open ") + appOpenManager::kSampleAppOpenUnit).size(), 1u);
}

}  // namespace
}  // namespace br

namespace br {
namespace {

// Uses the simulated network, which answers by itself as time passes, so these tests let seconds
// go by instead of handing out answers.
class SimulatedConsent : public test::World {
  protected:
    SimulatedConsent() {
        AdsPlatform::current().use(std::make_unique<SimulatedAdNetwork>(SimulatedAdsConfig{}));
    }
};

TEST_F(SimulatedConsent, TheFormIsAPanelThePlayerAnswersOnceAndForAll) {
    GameObject::create("GDPR")->addComponent<GDPR_TarnManager>();
    seconds(2.0);
    ASSERT_TRUE(isActive("ConsentForm")) << "the manager asks as if inside the EEA";
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Required);
    ASSERT_TRUE(click("consentDecline"));
    seconds(2.0);
    EXPECT_EQ(find("ConsentForm"), nullptr) << "answered: closed and not shown again";
    // Declining counts as an answer too: the status becomes Obtained, just as the scripted flow
    // expects after the form, and the choice is written to the preferences.
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Obtained);
    EXPECT_EQ(prefs().getInt("ConsentAnswer", 0), 1);

    // The next start on the same save: the answer is remembered.
    AdsPlatform::current().use(std::make_unique<SimulatedAdNetwork>(SimulatedAdsConfig{}));
    GameObject::create("GDPR2")->addComponent<GDPR_TarnManager>();
    // The network object is new, so the answer can only have come from the saved preferences. Two
    // seconds were enough for the form to appear the first time, so its absence now means it was
    // not shown.
    seconds(2.0);
    EXPECT_EQ(find("ConsentForm"), nullptr);
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Obtained);
}

}  // namespace
}  // namespace br
