// The vehicle selection screen on a hand-wired stand: lock state from the store, buying with coins and
// gems, the watch-video unlock, the paid try, browsing, the bars and the camera, and leaving the screen.
#include "frontend/player_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/sound_objects.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

// The figures are chosen so that the bars are easy to predict: a bar shows its value divided by
// 100. Speed is 20 for id 0 (fill 0.2) and 60 for id 4 (fill 0.6); Health 50 feeds the handling
// bar as 0.5.
PlayerAttributes vehicle(int id, bool coins, bool gems, bool video, int price) {
    PlayerAttributes p;
    p.playerID = id;
    p.Speed = 20 + id * 10;
    p.Health = 50;
    p.Acceleration = 80;
    p.UnlockThroughCoins = coins;
    p.UnlockThroughGems = gems;
    p.UnlockThroughWatchVideo = video;
    p.CoinsPrice = price;
    return p;
}

// The scene is built from the members players and startAt each time it loads, so a test has to
// change them before open(). In these tests a vehicle's id equals its position in the list.
class Selection : public test::World {
  protected:
    Selection() {
        // Free, 5000 coins, 50 gems, watch video, coins and gems both set (priced 5000).
        players = {vehicle(0, false, false, false, 0), vehicle(1, true, false, false, 5000),
                   vehicle(2, false, true, false, 50), vehicle(3, false, false, true, 0),
                   vehicle(4, true, true, false, 5000)};
        addScene("Select", [this](Scene&) { build(); });
        addScene("Other", [](Scene&) {});
    }

    void build() {
        createSoundObject();
        auto* sel = GameObject::create("PlayerSelection")->addComponent<PlayerSelection>();
        sel->current = startAt;
        sel->ifCustomization = true;
        for (size_t i = 0; i < players.size(); ++i) {
            // The entry is copied so that each load gets its own car object, while the list kept
            // in the fixture never refers to objects of an earlier scene.
            PlayerAttributes p = players[i];
            p.PlayerObject = GameObject::create("car" + std::to_string(i));
            sel->Players.push_back(p);
        }
        GameObject* root = GameObject::create("AllPlayers");
        GameObject* panel = GameObject::create("PlayersAll", root);
        // The listener is wired as the scene would wire it, so click(name) runs the same path as a
        // player's tap. Buttons sit under the panel and disappear with it.
        auto button = [&](const char* name, void (PlayerSelection::*op)()) {
            auto* b = GameObject::create(name, panel)->addComponent<Button>();
            b->onClick.add(sel, op);
            return b;
        };
        auto bar = [&](const char* name) { return GameObject::create(name, panel)->addComponent<Image>(); };
        Selection_Elements& ui = sel->Selection_UI;
        ui.PlayBtn = button("PlayBtn", &PlayerSelection::PlayLevel);
        ui.NextBtn = button("NextBtn", &PlayerSelection::Next)->gameObject();
        ui.PrevBtn = button("PrevBtn", &PlayerSelection::Previous)->gameObject();
        ui.BuyButton = button("BuyButton", &PlayerSelection::buyPlayer);
        // Both buy buttons call the same method. Which currency is paid follows from the flags of
        // the vehicle shown, not from the button pressed.
        ui.buywithGems = button("buywithGems", &PlayerSelection::buyPlayer);
        ui.buywithWatchVideo = button("buywithWatchVideo", &PlayerSelection::watchVideoUnlock);
        ui.customizedButton = button("customizedButton", &PlayerSelection::cutmizationActive)->gameObject();
        sel->WatchVideoForTry =
            button("WatchVideoForTry", &PlayerSelection::WatchVideoTryPlayer)->gameObject();
        button("BackBtn", &PlayerSelection::BackBtn);
        ui.priceObject = GameObject::create("priceObject", panel);
        ui.playerPrice = GameObject::create("playerPrice", ui.priceObject.get())->addComponent<Text>();
        ui.Speed_Bar = bar("Speed_Bar");
        ui.Handling_Bar = bar("Handling_Bar");
        ui.Acceleration_Bar = bar("Acceleration_Bar");
        sel->AllPlayers = root;
        sel->PlayersAll = panel;
        // This panel is created outside PlayersAll, because the vehicle panel is hidden while the
        // shortage message is up.
        sel->incfientbalancepanal = GameObject::create("incfientbalancepanal");
        GameObject::create("closeInsufficientPanel", sel->incfientbalancepanal.get())
            ->addComponent<Button>()
            ->onClick.add(sel, &PlayerSelection::closeInsufficientPanel);
        sel->LoadingGoLevelSeletion = GameObject::create("LoadingGoLevelSeletion");
        ui.LoadingScreen = GameObject::create("LoadingScreen");
        // The overlays start hidden, so one that is visible later was opened by the operation
        // under test.
        for (auto& h : {sel->incfientbalancepanal, sel->LoadingGoLevelSeletion, ui.LoadingScreen})
            h->setActive(false);
        sel->mainCamera = GameObject::create("mainCamera");
        // The object stays at the origin without rotation, so the camera's way home leads to
        // position 0 and angle 0.
        sel->cameraDefaultPosition = GameObject::create("cameraDefaultPosition");
    }

    // One frame is run after the load so that start-up is complete. That frame also moves the bars
    // by one step, which the test of the bars has to allow for.
    PlayerSelection* open() {
        loadNow("Select");
        frames(1);
        return PlayerSelection::instance().get();
    }
    // The instance is looked up on each use, because every open() replaces the screen and an older
    // pointer would refer to the one before.
    PlayerSelection* sel() { return PlayerSelection::instance().get(); }
    /// Shows the vehicle at `position` by the browse buttons.
    void browseTo(int position) {
        while (sel()->current < position) ASSERT_TRUE(click("NextBtn"));
        while (sel()->current > position) ASSERT_TRUE(click("PrevBtn"));
    }
    size_t clicks() { return SoundManager::instance()->soundSource->oneShotCount(); }
    // The object survives scene loads, so a reward can still be delivered after the screen has
    // been left.
    test::RecordingAds* addAds() {
        GameObject* g = GameObject::create("AdsManager");
        g->dontDestroyOnLoad();
        return g->addComponent<test::RecordingAds>();
    }
    // A key that was never written reads as an empty text here, so "" stands for not owned. Where
    // absence itself matters, the tests ask hasKey().
    std::string owned(int id) { return prefs().getString(keys::unlockedPlayer(id)); }

    std::vector<PlayerAttributes> players;
    int startAt = 0;
};

TEST_F(Selection, FreshInstallOpensOnTheFreeVehicleWithEveryOtherLocked) {
    // The clock and the sound are both stopped beforehand, so the checks below prove that the
    // screen starts them again.
    Time::setTimeScale(0.0f);
    AudioListener::setPaused(true);
    PlayerSelection* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::paused());
    EXPECT_EQ(analytics.count("PlayrSeletion"), 1);

    EXPECT_FALSE(s->Players[0].Locked);
    for (size_t i = 1; i < s->Players.size(); ++i) EXPECT_TRUE(s->Players[i].Locked) << i;
    EXPECT_TRUE(isActive("car0"));
    EXPECT_FALSE(isActive("car1"));
    EXPECT_FALSE(isActive("PrevBtn"));
    EXPECT_TRUE(isActive("NextBtn"));
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_TRUE(isActive("customizedButton"));
    for (const char* hidden :
         {"BuyButton", "buywithGems", "buywithWatchVideo", "WatchVideoForTry", "priceObject"})
        EXPECT_FALSE(isActive(hidden)) << hidden;
}

TEST_F(Selection, EachUnlockPathShowsItsOwnButtonsAndTheLastHidesNext) {
    struct Case {
        int position;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
        const char* price;
    };
    const Case cases[] = {
        {1,
         {"BuyButton", "WatchVideoForTry", "priceObject", "PrevBtn", "NextBtn"},
         {"buywithGems", "buywithWatchVideo", "PlayBtn", "customizedButton"},
         "5000"},
        // The try is for coin vehicles only, although the coin vehicle before left its button on.
        {2,
         {"buywithGems", "priceObject"},
         {"BuyButton", "WatchVideoForTry", "buywithWatchVideo", "PlayBtn"},
         "50"},
        {3,
         {"buywithWatchVideo", "priceObject"},
         {"BuyButton", "WatchVideoForTry", "buywithGems", "PlayBtn"},
         "FREE"},
        // Both the coin and the gem flag: a coin vehicle.
        {4, {"BuyButton", "WatchVideoForTry", "PrevBtn"}, {"buywithGems", "NextBtn", "PlayBtn"}, "5000"},
    };
    open();
    // The screen is opened once and the cases walk from vehicle to vehicle. Each one therefore has
    // to undo the buttons its predecessor switched on, not merely show its own.
    for (const Case& c : cases) {
        browseTo(c.position);
        EXPECT_TRUE(isActive("car" + std::to_string(c.position)));
        for (const char* name : c.shown) EXPECT_TRUE(isActive(name)) << c.position << " " << name;
        for (const char* name : c.hidden) EXPECT_FALSE(isActive(name)) << c.position << " " << name;
        EXPECT_EQ(textOf("playerPrice"), c.price);
    }
}

TEST_F(Selection, BuyingPaysTheRightCurrencyOnlyWhenTheBalanceIsEnough) {
    struct Case {
        int position;
        int coins, gems;
        bool bought;
        bool shortPanel;
        int coinsAfter, gemsAfter;
    };
    // Each price is tried one short and exactly met: 4999 and 5000 coins, 49 and 50 gems. Vehicle
    // 4 stays unsold with 4999 coins although 9999 gems are there, so gems never stand in for
    // coins. The shortage panel belongs to coins; too few gems change nothing on the screen.
    const Case cases[] = {
        {1, 4999, 0, false, true, 4999, 0},       {1, 5000, 0, true, false, 0, 0},
        {2, 0, 49, false, false, 0, 49},          {2, 0, 50, true, false, 0, 0},
        {4, 4999, 9999, false, true, 4999, 9999}, {4, 5000, 9999, true, false, 0, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position) + " coins " + std::to_string(c.coins) +
                     " gems " + std::to_string(c.gems));
        // Clearing the store removes the purchase made by the previous case, which would otherwise
        // leave the vehicle owned and not for sale.
        prefs().deleteAll();
        SaveData::Instance().setCoins(c.coins);
        SaveData::Instance().setGems(c.gems);
        open();
        browseTo(c.position);
        const size_t before = clicks();
        ASSERT_TRUE(click(c.position == 2 ? "buywithGems" : "BuyButton"));
        EXPECT_EQ(SaveData::Instance().Coins(), c.coinsAfter);
        EXPECT_EQ(SaveData::Instance().Gems(), c.gemsAfter);
        EXPECT_EQ(owned(c.position), c.bought ? "Purchased" : "");
        EXPECT_EQ(sel()->Players[static_cast<size_t>(c.position)].Locked, !c.bought);
        EXPECT_EQ(isActive("PlayBtn"), c.bought);
        // This reads the object's own switch. When coins are short the whole panel around it is
        // hidden, but the price must still be on for when the panel returns.
        EXPECT_EQ(find("priceObject")->activeSelf(), !c.bought);
        EXPECT_EQ(isActive("incfientbalancepanal"), c.shortPanel);
        EXPECT_EQ(isActive("PlayersAll"), !c.shortPanel);
        // A refused purchase is silent and a completed one is heard; the number of sounds is left
        // open.
        EXPECT_EQ(clicks() > before, c.bought);
    }
}

TEST_F(Selection, CoinPurchaseRaisesTheCoinNotificationAndAnOwnedVehicleIsNotPaidTwice) {
    SaveData::Instance().setCoins(12000);
    open();
    int raised = 0;
    // The listener is added after the starting balance is set, so it counts the purchase alone.
    // 12000 - 5000 leaves 7000, and the second call must neither lower that nor raise the event
    // again.
    SaveData::allCashUpdate().add(this, [&] { ++raised; });
    browseTo(1);
    ASSERT_TRUE(click("BuyButton"));
    EXPECT_EQ(raised, 1);
    sel()->buyPlayer();  // the buttons are gone; a direct call must not charge again
    EXPECT_EQ(SaveData::Instance().Coins(), 7000);
    EXPECT_EQ(raised, 1);
}

TEST_F(Selection, ShortOfCoinsPanelClosesBackToTheVehiclePanel) {
    open();
    browseTo(1);
    ASSERT_TRUE(click("BuyButton"));
    ASSERT_TRUE(isActive("incfientbalancepanal"));
    ASSERT_TRUE(click("closeInsufficientPanel"));
    EXPECT_FALSE(isActive("incfientbalancepanal"));
    EXPECT_TRUE(isActive("PlayersAll"));
    // The same vehicle is still shown and still for sale, so the player can go on from where the
    // shortage came up.
    EXPECT_TRUE(isActive("BuyButton"));
}

TEST_F(Selection, OnlyTheExactWordPurchasedOwnsAVehicleAndTheFirstKeepsItsSceneState) {
    // The near misses differ in case, in a space at either end, or in the whole text, which shows
    // that the stored text is compared as it is, without trimming or folding.
    const std::vector<std::string> notOwned = {"purchased", "PURCHASED", "Purchased ", " Purchased", "", "2"};
    for (const std::string& text : notOwned) {
        prefs().setString(keys::unlockedPlayer(3), text);
        open();
        EXPECT_TRUE(sel()->Players[3].Locked) << '"' << text << '"';
    }
    prefs().deleteKey(keys::unlockedPlayer(3));
    // The key is deleted first so that it can hold a number. Reading it as text must then not pass
    // for ownership.
    prefs().setInt(keys::unlockedPlayer(3), 2);  // another type under the key
    open();
    EXPECT_TRUE(sel()->Players[3].Locked);

    prefs().deleteKey(keys::unlockedPlayer(3));
    prefs().setString(keys::unlockedPlayer(3), "Purchased");
    // The flag comes from the scene and wins over the stored purchase, so the first vehicle cannot
    // be played when the scene locks it. A scene that leaves it unlocked offers it from the first
    // start.
    players[0].Locked = true;  // the first entry is never tested against the store
    prefs().setString(keys::unlockedPlayer(0), "Purchased");
    open();
    EXPECT_FALSE(sel()->Players[3].Locked);
    EXPECT_TRUE(sel()->Players[0].Locked);
    EXPECT_FALSE(isActive("PlayBtn"));
}

TEST_F(Selection, PaidTrySurvivesBrowsingAndPlayingStoresTheTriedVehicle) {
    test::RecordingAds* ads = addAds();
    open();
    browseTo(1);
    ASSERT_TRUE(click("WatchVideoForTry"));
    EXPECT_EQ(ads->count("ShowRewardedVideo"), 1);
    // A try is kept in the store under its own key and does not touch the lock. The vehicle counts
    // as playable through Locked being false or through this value being 1.
    EXPECT_EQ(prefs().getInt(keys::allPlayers(1)), 1);
    EXPECT_TRUE(sel()->Players[1].Locked);
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_FALSE(isActive("BuyButton"));
    EXPECT_FALSE(isActive("WatchVideoForTry"));
    EXPECT_FALSE(isActive("priceObject"));

    // Vehicle 2 has no try, so Play must vanish there and come back at vehicle 1. The try is read
    // again for each vehicle shown and is not a state of the screen.
    browseTo(2);
    EXPECT_FALSE(isActive("PlayBtn"));
    browseTo(0);
    browseTo(1);
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_FALSE(isActive("BuyButton"));

    ASSERT_TRUE(click("PlayBtn"));
    EXPECT_EQ(SaveData::Instance().finalPlayer(), 1);
    EXPECT_FALSE(isActive("AllPlayers"));
    EXPECT_TRUE(isActive("LoadingGoLevelSeletion"));

    // Used up by a mission level: the vehicle is offered for sale again.
    prefs().setInt(keys::allPlayers(1), 0);
    open();
    browseTo(1);
    EXPECT_FALSE(isActive("PlayBtn"));
    EXPECT_TRUE(isActive("WatchVideoForTry"));
}

TEST_F(Selection, PendingTryOfTheVehicleShownFirstIsVisibleOnOpening) {
    startAt = 1;
    // The try is in the store before the screen opens, so the very first display has to consider
    // it, not just the browse buttons.
    prefs().setInt(keys::allPlayers(1), 1);
    open();
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_FALSE(isActive("BuyButton"));
    EXPECT_FALSE(isActive("WatchVideoForTry"));
}

TEST_F(Selection, RewardedButtonsPayOnlyThroughTheirRewardAndNeedAnAdManager) {
    open();
    browseTo(1);
    // The click itself succeeds, as the button is visible; it is the request behind it that has no
    // effect without an ad manager.
    ASSERT_TRUE(click("WatchVideoForTry"));  // no ad manager: nothing
    EXPECT_FALSE(prefs().hasKey(keys::allPlayers(1)));
    browseTo(3);
    ASSERT_TRUE(click("buywithWatchVideo"));
    EXPECT_EQ(owned(3), "");

    // The ad manager is added while the screen is already open, so the screen has to look for it
    // at the moment of the click.
    test::RecordingAds* ads = addAds();
    ads->rewardAtOnce = false;
    ASSERT_TRUE(click("buywithWatchVideo"));
    EXPECT_EQ(ads->count("ShowRewardedVideo"), 1);
    EXPECT_EQ(owned(3), "");  // not paid yet
    ads->pendingReward();
    EXPECT_EQ(owned(3), "Purchased");
    EXPECT_FALSE(sel()->Players[3].Locked);
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_FALSE(isActive("buywithWatchVideo"));

    // The next ask alternates to the rewarded interstitial; its reward arriving after the screen is gone
    // does nothing.
    browseTo(1);
    ASSERT_TRUE(click("WatchVideoForTry"));
    EXPECT_EQ(ads->count("ShowRewardedInterstitialAd"), 1);
    // The pending callback now outlives the screen. A try is dropped in this situation, unlike an
    // unlock, which is still stored.
    loadNow("Other");
    ads->pendingReward();
    EXPECT_FALSE(prefs().hasKey(keys::allPlayers(1)));
}

TEST_F(Selection, RewardGoesToTheVehicleTheVideoWasWatchedForAfterBrowsingOn) {
    test::RecordingAds* ads = addAds();
    ads->rewardAtOnce = false;
    open();

    // Unlock of the watch-video vehicle; the player has moved on to a 5000-coin one when it pays.
    browseTo(3);
    ASSERT_TRUE(click("buywithWatchVideo"));
    // Browsing on while the video is pending separates the vehicle that was asked for from the one
    // now shown. A reward that used the current position would give away vehicle 1 for free.
    browseTo(1);
    ASSERT_TRUE(ads->pendingReward);
    ads->pendingReward();
    EXPECT_EQ(owned(3), "Purchased");
    EXPECT_EQ(owned(1), "");
    EXPECT_TRUE(sel()->Players[1].Locked);
    // The buttons still have to match vehicle 1. Paying for another vehicle must not redraw this
    // one as owned.
    EXPECT_TRUE(isActive("BuyButton"));
    EXPECT_FALSE(isActive("PlayBtn"));

    // Try of vehicle 1; the player has moved on to vehicle 4 when it pays.
    ASSERT_TRUE(click("WatchVideoForTry"));
    browseTo(4);
    ads->pendingReward();
    EXPECT_EQ(prefs().getInt(keys::allPlayers(1)), 1);
    // Both vehicles are coin vehicles and offer a try, so a mix-up would not show in the buttons
    // alone; the two keys tell them apart.
    EXPECT_FALSE(prefs().hasKey(keys::allPlayers(4)));
    EXPECT_TRUE(isActive("BuyButton"));
    EXPECT_FALSE(isActive("PlayBtn"));
    browseTo(1);
    EXPECT_TRUE(isActive("PlayBtn"));

    // An unlock earned by a finished video is kept even when the screen has gone meanwhile.
    prefs().setString(keys::unlockedPlayer(3), "");
    open();
    browseTo(3);
    ASSERT_TRUE(click("buywithWatchVideo"));
    loadNow("Other");
    ads->pendingReward();
    EXPECT_EQ(owned(3), "Purchased");
}

TEST_F(Selection, BrowsingStopsAtTheEndsAndABadStartPositionFallsBackToTheFirst) {
    // The list has five entries, so positions 0 to 4 are valid and 9 is replaced by 0, with an
    // error in the log.
    startAt = 9;
    open();
    EXPECT_TRUE(log.contains(LogLevel::Error, "outside the vehicle list"));
    EXPECT_EQ(sel()->current, 0);
    // The methods are called directly because the button for that direction is hidden at the end
    // of the list, so a click could not reach the limit check.
    sel()->Previous();
    EXPECT_EQ(sel()->current, 0);
    browseTo(4);
    EXPECT_FALSE(isActive("NextBtn"));
    sel()->Next();
    EXPECT_EQ(sel()->current, 4);
    EXPECT_TRUE(isActive("car4"));
}

TEST_F(Selection, EmptyListLogsAndEveryOperationIsHarmless) {
    players.clear();
    open();
    EXPECT_TRUE(log.contains(LogLevel::Error, "no vehicle at position 0"));
    PlayerSelection* s = sel();
    // The list includes the two reward methods, which normally run from an ad callback, and both
    // ways of starting a level. Each has to check for a vehicle before using the current position.
    for (auto op : {&PlayerSelection::Next, &PlayerSelection::Previous, &PlayerSelection::buyPlayer,
                    &PlayerSelection::buyWithWatchVideo, &PlayerSelection::TryPlayer1,
                    &PlayerSelection::PlayLevel, &PlayerSelection::PlayLevelSnow})
        (s->*op)();
    // The per-frame work has to cope with an empty list too, as there are no figures for the bars
    // to follow.
    frames(2);
    EXPECT_FALSE(prefs().hasKey(keys::selectedPlayer.name));
    EXPECT_TRUE(isActive("AllPlayers"));
}

TEST_F(Selection, BarsCloseThirtyPercentOfTheGapPerFrameAndHoldAtTimeScaleZero) {
    PlayerSelection* s = open();  // one frame done: bars began at the full fill of a new image
    const float speed = s->Selection_UI.Speed_Bar->fillAmount();
    // The first step goes from 1 towards 0.2: 1 - 0.8 * 0.3 = 0.76. The handling bar aims at 0.5
    // and reaches 1 - 0.5 * 0.3 = 0.85.
    EXPECT_NEAR(speed, 1.0f + (0.2f - 1.0f) * 0.3f, 1e-5f);
    EXPECT_NEAR(s->Selection_UI.Handling_Bar->fillAmount(), 1.0f + (0.5f - 1.0f) * 0.3f, 1e-5f);
    Time::setTimeScale(0.0f);
    frames(3);
    EXPECT_FLOAT_EQ(s->Selection_UI.Speed_Bar->fillAmount(), speed);
    Time::setTimeScale(1.0f);
    browseTo(4);  // speed 60
    // Each frame leaves 70 percent of the gap, so after 60 frames almost nothing of it remains and
    // the tolerance of 0.001 is easily met.
    frames(60);
    EXPECT_NEAR(s->Selection_UI.Speed_Bar->fillAmount(), 0.6f, 1e-3f);
    EXPECT_NEAR(s->Selection_UI.Acceleration_Bar->fillAmount(), 0.8f, 1e-3f);
}

TEST_F(Selection, CameraGlidesHalfWayHomePerFrameOnlyWhileDefaultPositionIsSet) {
    PlayerSelection* s = open();
    Transform& cam = s->mainCamera->transform();
    cam.setPosition({8.0f, 4.0f, -2.0f});
    cam.setEulerAngles({0.0f, 90.0f, 0.0f});
    // The camera is away from home, but defaultPosition is still off, so this frame must not move
    // it.
    frames(1);
    EXPECT_FLOAT_EQ(cam.position().x, 8.0f);

    s->defaultPosition = true;
    frames(1);
    // One frame halves the distance to the origin: (8, 4, -2) becomes (4, 2, -1), and the turn of
    // 90 degrees becomes 45.
    EXPECT_NEAR(cam.position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(cam.position().y, 2.0f, 1e-4f);
    EXPECT_NEAR(cam.position().z, -1.0f, 1e-4f);
    EXPECT_NEAR(cam.eulerAngles().y, 45.0f, 1e-2f);
    // Halving never lands exactly on the target, but 40 more frames shrink the rest far below the
    // tolerance.
    frames(40);
    EXPECT_NEAR(glm::length(cam.position()), 0.0f, 1e-4f);
}

TEST_F(Selection, LeavingStoresTheChoiceAndOpensTheRightLoadingScreen) {
    struct Case {
        void (PlayerSelection::*op)();
        const char* screen;
        bool storesChoice;
    };
    // PlayLevel has a loading screen of its own; the other three share one. Going back is the one
    // way out here that stores no choice.
    const Case cases[] = {
        {&PlayerSelection::PlayLevel, "LoadingGoLevelSeletion", true},
        {&PlayerSelection::BackBtn, "LoadingScreen", false},
        {&PlayerSelection::PlayLevelSnow, "LoadingScreen", true},
        {&PlayerSelection::PlayLevelDesert, "LoadingScreen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        prefs().deleteAll();
        // The vehicle must be owned so that it can be played. Using position 2 and not 0 makes the
        // stored choice differ from the vehicle the screen opens on.
        prefs().setString(keys::unlockedPlayer(2), "Purchased");
        open();
        browseTo(2);
        // The count is taken after browsing, so the single click expected below belongs to the
        // leaving operation.
        const size_t before = clicks();
        (sel()->*c.op)();
        EXPECT_TRUE(isActive(c.screen));
        EXPECT_EQ(prefs().hasKey(keys::selectedPlayer.name), c.storesChoice);
        if (c.storesChoice) {
            EXPECT_EQ(SaveData::Instance().finalPlayer(), 2);
        }
        EXPECT_EQ(clicks(), before + 1);
    }
}

TEST_F(Selection, CustomizeButtonClicksAndFiresItsListeners) {
    open();
    int opened = 0;
    sel()->onCustomization.add(this, [&] { ++opened; });
    const size_t before = clicks();
    ASSERT_TRUE(click("customizedButton"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(clicks(), before + 1);
    browseTo(1);
    // click() returns false for a button that cannot be reached, and the listener must not have
    // run a second time.
    EXPECT_FALSE(click("customizedButton"));  // hidden for a locked vehicle
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace br
