// Placements: which ad-manager calls each placement makes at its moments, with and without a manager.
#include "ads/ad_placements.h"

#include <gtest/gtest.h>

#include "platform/services/application.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

using Calls = std::vector<std::string>;

// The recording manager exists before a test adds its placements; a test that needs none
// deactivates its object.
class Placements : public test::World {
  protected:
    Placements() {
        GameObject* g = GameObject::create("AdsManager");
        g->dontDestroyOnLoad();
        ads = g->addComponent<test::RecordingAds>();
    }
    // Calls made since the last take, readiness queries left out.
    Calls take() {
        Calls out;
        // Queries start with "Is". Leaving them out keeps the expected lists independent of how
        // often a placement asks whether an ad is ready.
        for (auto& c : ads->calls)
            if (c.rfind("Is", 0) != 0) out.push_back(c);
        // Clearing here makes each take() report only what happened since the one before, so the
        // tests also use it to discard calls.
        ads->calls.clear();
        return out;
    }
    test::RecordingAds* ads = nullptr;
};

TEST_F(Placements, SceneStartsAskForTheInterstitialAndTheSmallBanners) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> add;
        Calls expected;
    };
    // The flags are set after addComponent returns, so they count only because the placement reads
    // them later, during the frame that the loop runs.
    const Case cases[] = {
        {"menu",
         [](GameObject* g) { g->addComponent<AdsCalling>(); },
         {"LoadInterstitialAd", "Show_SmallBanner1", "Show_SmallBanner2"}},
        {"menu with the medium banner",
         [](GameObject* g) { g->addComponent<AdsCalling>()->IsBigBannerActive = true; },
         {"LoadInterstitialAd", "Show_SmallBanner2"}},
        {"gameplay",
         [](GameObject* g) { g->addComponent<ShowIntersialad>(); },
         {"LoadInterstitialAd", "Show_SmallBanner1", "Show_SmallBanner2"}},
        {"mode screen",
         [](GameObject* g) { g->addComponent<ShowIntersialad>()->isMode = true; },
         {"LoadInterstitialAd", "Show_SmallBanner2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* g = GameObject::create(c.what);
        c.add(g);
        frames(1);
        EXPECT_EQ(take(), c.expected);
        // Nothing is taken after this, so a call made on destruction would turn up in the next
        // case and fail it.
        destroy(g);
        frames(1);
    }
}

TEST_F(Placements, PanelsSwapTheSmallBannerForTheMediumOneWhileOpen) {
    GameObject* pause = GameObject::create("PauseMenu");
    // Inactive while the component is added, so that activating the object stands for the panel
    // opening. No frame runs before take(), which means the swap must happen within setActive
    // itself.
    pause->setActive(false);
    pause->addComponent<ShowingBigBanner>();
    pause->setActive(true);
    EXPECT_EQ(take(), (Calls{"ShowMediumBanner(4)", "Hide_SmallBanner1Event"}));
    pause->setActive(false);
    EXPECT_EQ(take(), (Calls{"HideMediumBannerEvent", "Show_SmallBanner1"}));

    GameObject* done = GameObject::create("LevelComplete");
    done->setActive(false);
    auto* gameplay = done->addComponent<ShowbigbannerGamePlay>();
    done->setActive(true);
    EXPECT_EQ(take(), (Calls{"ShowMediumBanner(4)", "Hide_SmallBanner1Event"}));
    // This panel gives the small banner back on an explicit call, while its object stays active;
    // the other two do so when deactivated.
    gameplay->HideBigBanner();
    EXPECT_EQ(take(), (Calls{"HideMediumBannerEvent", "Show_SmallBanner1"}));

    GameObject* levels = GameObject::create("LevelPanel");
    levels->setActive(false);
    levels->addComponent<Showbigbanner>();
    levels->setActive(true);
    EXPECT_EQ(take(), (Calls{"ShowMediumBanner(4)", "Hide_SmallBanner1Event"}));
    levels->setActive(false);
    EXPECT_EQ(take(), (Calls{"HideMediumBannerEvent", "Show_SmallBanner1"}));
}

TEST_F(Placements, TheModeSelectionShowsItsMediumBannerAfterAShortDelayAndNotAfterItClosed) {
    GameObject* modes = GameObject::create("ModeSelection");
    modes->setActive(false);
    modes->addComponent<Showbigbanner>()->IsModeSelection = true;
    modes->setActive(true);
    // Nothing after 0.25 s and both calls by 0.35 s put the delay between those times. The small
    // banner is hidden first here, the reverse of the undelayed panels.
    seconds(0.25);
    EXPECT_EQ(take(), Calls{});
    seconds(0.1);
    EXPECT_EQ(take(), (Calls{"Hide_SmallBanner1Event", "ShowMediumBanner(4)"}));

    // Closed again within the delay: the banner stays away.
    modes->setActive(false);
    modes->setActive(true);
    seconds(0.1);
    modes->setActive(false);
    // Drops the calls made by opening and closing. The wait that follows reaches 0.6 s after
    // opening, well past the delay, so a show still pending would be seen.
    take();
    seconds(0.5);
    EXPECT_EQ(take(), Calls{});
}

TEST_F(Placements, AnInterstitialButtonAsksForTheNextAdHalfASecondLaterEvenWithoutAManager) {
    auto* calling = GameObject::create("Menu")->addComponent<AdsCalling>();
    frames(1);
    // Discards what the menu asked for when it started, leaving only the button's calls.
    take();
    calling->ShowInterstitial();
    EXPECT_EQ(take(), Calls{"ShowInterstitialAd"});
    // Still nothing at 0.45 s and the load by 0.55 s: the next ad is requested about half a second
    // after the button.
    seconds(0.45);
    EXPECT_EQ(take(), Calls{});
    seconds(0.1);
    EXPECT_EQ(take(), Calls{"LoadInterstitialAd"});

    // No manager: nothing is called and nothing breaks; a manager that appears meanwhile gets the load.
    ads->gameObject()->setActive(false);
    // The show request is lost, not kept for later: only the load appears in the list below. The
    // manager is therefore looked up again when the delay ends, not remembered from the press.
    calling->ShowInterstitial();
    ads->gameObject()->setActive(true);
    seconds(0.6);
    EXPECT_EQ(take(), Calls{"LoadInterstitialAd"});
}

TEST_F(Placements, CrossPromotionButtonsOpenTheirStorePages) {
    std::vector<std::string> opened;
    Application::setUrlOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    auto* menu = GameObject::create("Menu")->addComponent<AdsCalling>();
    auto* play = GameObject::create("Play")->addComponent<ShowIntersialad>();
    // The entries belong to buttons A to E in order. D is empty and E repeats A's page, so five
    // presses open four pages, and the last one shows that E uses its own entry.
    CrossPromoPages pages{
        {"https://s.example/a", "https://s.example/b", "https://s.example/c", "", "https://s.example/a"}};
    menu->crossPromo = pages;
    play->crossPromo = pages;
    menu->CrossPromoA();
    menu->CrossPromoB();
    play->CrossPromoC();
    play->CrossPromoD();  // no page configured
    play->CrossPromoE();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://s.example/a", "https://s.example/b",
                                                "https://s.example/c", "https://s.example/a"}));
    // No frame has run since the placements were added, so their start-up requests for ads are not
    // in the list either.
    EXPECT_EQ(take(), Calls{}) << "cross-promotion never calls the ad manager";
}

}  // namespace
}  // namespace br
