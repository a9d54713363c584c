// The three banner slots: hidden medium-tier views at start-up, the fall to the low tier, show and hide.
#include <gtest/gtest.h>

#include "platform/ads/ad_overlay.h"
#include "platform/core/game_object.h"
#include "platform/services/application.h"
#include "platform/ui/input.h"
#include "support/ads_world.h"

namespace br {
namespace {

using Manager = TarnAdmobAdsManager;

// Each test brings the manager up with readyManager(), raises network events with net->fire() and
// runs a frame before it checks their effect, because the manager applies them in the frame and
// not where they arrive. Results are read from the views the network holds, their overlay objects,
// the log, the analytics names and the manager's static tier flags. A view is looked up by its
// name, which tells the slot and the tier. Tests that need a loaded slot fire Loaded themselves;
// after readyManager() alone, no slot counts as loaded.
class Banners : public test::AdsWorld {};

TEST_F(Banners, StartUpMakesThreeHiddenMediumTierViews) {
    readyManager();
    ASSERT_EQ(net->banners.size(), 3u);
    struct Case {
        const char* name;
        AdSize size;
    };
    for (Case c : {Case{"SmallBanner_L_Medium_Ecpm", AdSize::banner()},
                   Case{"SmallBanner_R_Medium_Ecpm", AdSize::banner()},
                   Case{"MediumBannerMediumEcpm", AdSize::mediumRectangle()}}) {
        auto view = net->banner(c.name);
        ASSERT_TRUE(view) << c.name;
        EXPECT_FALSE(view->visible()) << c.name;
        EXPECT_EQ(view->size(), c.size) << c.name;
        // A view's visibility shows twice, in the view and in the active flag of its overlay
        // object, so a hidden view must also have an inactive object.
        GameObject* g = BannerObjects::objectOf(view->id());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->name(), c.name);
        EXPECT_FALSE(g->activeSelf());
    }
    EXPECT_EQ(net->banner("MediumBannerMediumEcpm")->position(), AdPosition::BottomLeft);
    EXPECT_TRUE(log.contains("FirstSmallBanner_M_Ecpm"));
    EXPECT_TRUE(log.contains("SecondSmallBanner_M_Ecpm"));
}

TEST_F(Banners, AMediumFailureMovesEachSlotToItsLowTierAndRequestsIt) {
    struct Case {
        const char* mediumView;
        const char* lowView;
        const char* lowUnit;
        std::vector<std::string> lines;
        // Captureless lambdas convert to this plain function pointer, so a row reads its tier flag
        // when called, before and after the frame, and not when the table is built.
        bool (*lowTier)();
    };
    const Case cases[] = {
        {"SmallBanner_L_Medium_Ecpm",
         "SmallBanner_L_Low_ECPM",
         "b1l",
         {"FirstSmallBanner_M_Fail_Ecpm", "FirstSmallBanner_L_Ecpm"},
         [] { return Manager::FirstBanner_Low_Ecpm(); }},
        {"SmallBanner_R_Medium_Ecpm",
         "SmallBanner_R_Low_ECPM",
         "b2l",
         {"2ndSmallBanner_M_Failed_Ecpm", "SecondSmallBanner_L_Ecpm"},
         [] { return Manager::SecondBanner_Low_Ecpm(); }},
        {"MediumBannerMediumEcpm",
         "MediumBannerLowEcpm",
         "mbl",
         {"Tarn >> Admob_MB_NoInventory_M_Ecpm", "Tarn >> Admob_MB_LoadRequest_L_Ecpm"},
         [] { return Manager::MediumBanner_Low_Ecpm(); }},
    };
    readyManager();
    for (const Case& c : cases) {
        AdError error{3, "no fill"};
        // The failure arrives on a worker thread and must wait for the frame: the flag is read
        // once before frames(1) and once after, and only the second read may be true.
        net->fire(*net->banner(c.mediumView), AdEvent::FailedToLoad, On::WorkerThread, &error);
        EXPECT_FALSE(c.lowTier()) << "changed off the main thread: " << c.mediumView;
        frames(1);
        EXPECT_TRUE(c.lowTier()) << c.mediumView;
        for (const auto& line : c.lines) EXPECT_TRUE(log.contains(line)) << line;
        auto low = net->banner(c.lowView);
        ASSERT_TRUE(low) << c.lowView;
        EXPECT_EQ(low->unit(), c.lowUnit);
        // The slot was never shown, so the low-tier view that replaces the failed one has to start
        // hidden too.
        EXPECT_FALSE(low->visible());
    }
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "Banner view failed to load an ad with error : code 3: no fill"));
    // The same failure leaves different states: the small banners end at NoInventory, the medium
    // one at NotLoaded, although all three have requested their low tier.
    EXPECT_EQ(AdsHandler::smallBannerStatus(), AdsLoadingStatus::NoInventory);
    EXPECT_EQ(AdsHandler::mediumBannerStatus(), AdsLoadingStatus::NotLoaded);
}

TEST_F(Banners, ShowingBeforeTheViewLoadedShowsTheEmptyView) {
    readyManager();
    // The place is read from the manager's field when the banner is shown, so it is set before the
    // call.
    ads->banner1 = AdPosition::TopRight;
    ads->Show_SmallBanner1();
    auto view = net->banner("SmallBanner_L_Medium_Ecpm");
    EXPECT_TRUE(view->visible());
    EXPECT_FALSE(view->isLoaded());
    EXPECT_EQ(view->position(), AdPosition::TopRight);
    EXPECT_TRUE(BannerObjects::objectOf(view->id())->activeInHierarchy());
    EXPECT_TRUE(log.contains("Tarn >> FirstBanner_Medium_Ecpm_Show"));

    ads->Hide_SmallBanner1Event();
    EXPECT_FALSE(view->visible());
    EXPECT_TRUE(log.contains("Admob:smallBanner:Hide_M_Ecpm"));
    // The banner object is kept across scene loads.
    ads->Show_SmallBanner1();
    // The banner is shown again first, so an active object after the scene change proves that it
    // survived; the frame lets the change take effect.
    ASSERT_TRUE(rt().scenes().loadScene("Menu"));
    frames(1);
    EXPECT_TRUE(BannerObjects::objectOf(view->id())->activeInHierarchy());
}

TEST_F(Banners, MediumBannerShowWithoutViewsSendsTheEventAndShowsNothing) {
    // Reachability is set before start-up because that is when the views are requested; without a
    // network none are made.
    Application::setInternetReachability(NetworkReachability::NotReachable);
    readyManager();
    EXPECT_TRUE(net->banners.empty());
    ads->ShowMediumBanner(AdPosition::BottomLeft);
    EXPECT_EQ(newEvents(), std::vector<std::string>{"Admob_MB_ShowCall_M_Ecpm"});
}

TEST_F(Banners, MediumBannerShowMovesTheLoadedViewToThePosition) {
    readyManager();
    auto view = net->banner("MediumBannerMediumEcpm");
    net->fire(*view, AdEvent::Loaded);
    frames(1);
    EXPECT_TRUE(ads->IsMediumBannerReady());
    EXPECT_EQ(newEvents(), std::vector<std::string>{"Admob_MB_Loaded_M_Ecpm"});
    ads->ShowMediumBanner(AdPosition::Center);
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(view->position(), AdPosition::Center);
    ads->HideMediumBannerEvent();
    EXPECT_FALSE(view->visible());
    // A loaded slot asks for nothing more.
    const size_t before = net->banners.size();
    // Contrast with an unloaded slot, where a repeated request makes a new view (see
    // ASecondRequestReplacesAndDestroysTheFirstView).
    ads->LoadMediumBanner();
    EXPECT_EQ(net->banners.size(), before);
}

// A medium rectangle at the bottom left reaches under a small banner at the bottom centre of a landscape
// screen, but not under one at the bottom right of a 16:9 one.
TEST_F(Banners, TheSecondBannerStepsAsideWhileAMediumRectangleCoversItsPlace) {
    readyManager();
    auto second = net->banner("SmallBanner_R_Medium_Ecpm");
    auto medium = net->banner("MediumBannerMediumEcpm");
    struct Case {
        glm::vec2 screen;
        AdPosition banner2;
        bool covered;
    };
    // Width decides at the bottom right: at the same height of 720, a 1280 wide screen leaves room
    // between the two banners and a 960 wide one does not. At the top the rectangle at the bottom
    // left does not reach the banner.
    for (Case c :
         {Case{{1280, 720}, AdPosition::Bottom, true}, Case{{2400, 1080}, AdPosition::Bottom, true},
          Case{{1280, 720}, AdPosition::BottomRight, false}, Case{{960, 720}, AdPosition::BottomRight, true},
          Case{{1280, 720}, AdPosition::Top, false}}) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.x << " x " << c.screen.y << ", banner 2 at " << static_cast<int>(c.banner2));
        Input::setScreenSize(c.screen);
        ads->banner2 = c.banner2;
        // Shown first, then covered: it hides, and comes back when the rectangle goes.
        ads->Show_SmallBanner2();
        ASSERT_TRUE(second->visible());
        ads->ShowMediumBanner(AdPosition::BottomLeft);
        EXPECT_TRUE(medium->visible());
        // Rows that are not covered run the same steps and must keep the banner visible
        // throughout, so hiding it whenever a rectangle is shown would fail here.
        EXPECT_EQ(second->visible(), !c.covered);
        ads->HideMediumBannerEvent();
        EXPECT_TRUE(second->visible());
        // Asked for while covered: it waits for the rectangle.
        ads->ShowMediumBanner(AdPosition::BottomLeft);
        ads->Show_SmallBanner2();
        EXPECT_EQ(second->visible(), !c.covered);
        // The position is applied even while the banner waits hidden, so it comes back in the
        // right place.
        EXPECT_EQ(second->position(), c.banner2);
        ads->HideMediumBannerEvent();
        EXPECT_TRUE(second->visible());
        // Hidden on purpose while it waited: the rectangle going does not bring it back.
        ads->ShowMediumBanner(AdPosition::BottomLeft);
        // Hiding has to cancel the wait as well as the view. It also leaves both banners hidden,
        // so the next row starts from the same state.
        ads->Hide_SmallBanner2Event();
        ads->HideMediumBannerEvent();
        EXPECT_FALSE(second->visible());
    }
    // Leaves 1280 x 720 behind whichever row comes last.
    Input::setScreenSize({1280, 720});
}

TEST_F(Banners, ALaterFailureOfALoadedMediumViewMovesTheSlotWithoutARequest) {
    readyManager();
    auto view = net->banner("SmallBanner_R_Medium_Ecpm");
    net->fire(*view, AdEvent::Loaded);
    frames(1);
    EXPECT_TRUE(ads->IsSecondBannerReady());
    EXPECT_TRUE(Manager::Second_Small_banner_Low_Ecpm().empty());
    AdError error{0, "lost"};
    // The view had already loaded, so this failure only switches the tier. A failed first load, as
    // in AMediumFailureMovesEachSlotToItsLowTierAndRequestsIt, also requests the low-tier view at
    // once.
    net->fire(*view, AdEvent::FailedToLoad, On::WorkerThread, &error);
    frames(1);
    EXPECT_TRUE(Manager::SecondBanner_Low_Ecpm());
    EXPECT_FALSE(ads->IsSecondBannerReady());
    EXPECT_EQ(net->banner("SmallBanner_R_Low_ECPM"), nullptr);
    // The tier flag stays set, so the next explicit load goes to the low tier and makes its view.
    ads->Load_SmallBanner2();
    EXPECT_NE(net->banner("SmallBanner_R_Low_ECPM"), nullptr);
}

TEST_F(Banners, ASecondRequestReplacesAndDestroysTheFirstView) {
    readyManager();
    // Holding this pointer keeps the replaced view reachable, so a late event can still be fired
    // at it after the name has passed to the new view.
    auto first = net->banner("SmallBanner_L_Medium_Ecpm");
    ads->Load_SmallBanner1();
    auto second = net->banner("SmallBanner_L_Medium_Ecpm");
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(BannerObjects::objectOf(first->id()), nullptr);
    // The replaced view's events change nothing any more.
    net->fire(*first, AdEvent::Loaded);
    frames(1);
    // Were events matched by slot and not by view, the old view's Loaded would mark the slot ready
    // while the new view is still empty.
    EXPECT_FALSE(ads->IsSmallFirstBannerReady());
    net->fire(*second, AdEvent::Loaded);
    frames(1);
    EXPECT_TRUE(ads->IsSmallFirstBannerReady());
}

}  // namespace
}  // namespace br
