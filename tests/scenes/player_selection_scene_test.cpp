// The vehicle selection scene as the game builds it from the shipped vehicle list: its layout, every
// unlock path through the real buttons, the customize panel and the loading screens out of it.
#include "scenes/player_selection_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <string>

#include "frontend/player_selection.h"
#include "platform/core/find.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "progress/cash_update.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/ui_helpers.h"
#include "scenes/vehicle_content.h"
#include "scenes/vehicle_models.h"
#include "support/recording_ads.h"
#include "support/world.h"

namespace br {
namespace {

// Fixture for the vehicle selection tests. The scenes are registered in the constructor because
// loadNow() and the loading screens reach a scene by its name. GoogleTest builds a new fixture for
// each test.
class VehicleScene : public test::World {
  protected:
    VehicleScene() { registerScenes(rt().scenes()); }

    // Runs one frame after the load, then hands out the controller through its singleton. The
    // pointer belongs to the scene just loaded, so a test that loads the scene again asks
    // instance() afresh.
    PlayerSelection* open() {
        loadNow("PlayerSelection");
        frames(1);
        return PlayerSelection::instance().get();
    }
    /// Position of the first vehicle with this unlock path in the shipped list.
    int firstWith(VehicleUnlock unlock) {
        // The result is an index into the shipped list, which is also the number of NextBtn
        // presses from the first vehicle. ADD_FAILURE() is used because ASSERT macros need a void
        // function; returning 0 keeps the caller's index valid for a non-empty list while the test
        // is already marked failed.
        const auto& list = vehicleContent().vehicles;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].unlock == unlock) return static_cast<int>(i);
        ADD_FAILURE() << "the shipped list has no vehicle of this path";
        return 0;
    }
    // Takes the list position, not the playerID; the store keys are built from the playerID of the
    // entry returned here.
    const VehicleEntry& entryAt(int position) {
        return vehicleContent().vehicles[static_cast<size_t>(position)];
    }
    // Counts from the first vehicle, so call it right after the scene has loaded: position 3 means
    // three presses. A failed ASSERT leaves this helper but not the test that called it.
    void browseTo(int position) {
        for (int i = 0; i < position; ++i) ASSERT_TRUE(click("NextBtn"));
        ASSERT_EQ(PlayerSelection::instance()->current, position);
    }
    // The tests create this before open(), so the object has to outlive the scene load that
    // follows; hence dontDestroyOnLoad().
    test::RecordingAds* addAds() {
        GameObject* g = GameObject::create("AdsManager");
        g->dontDestroyOnLoad();
        return g->addComponent<test::RecordingAds>();
    }
};

TEST_F(VehicleScene, EveryWidgetIsLaidOutOnScreenAndButtonsCarryABackgroundAndACaption) {
    open();
    int widgets = 0, buttons = 0;
    forEachObject([&](GameObject* g) {
        const bool isWidget =
            g->getComponent<Text>() || g->getComponent<Image>() || g->getComponent<Button>();
        // Returning ends the visit to this object and the walk goes on with the next. A failed
        // ASSERT inside the lambda does the same, so one widget without a layout does not hide the
        // problems of the others.
        if (!isWidget) return;
        ++widgets;
        auto* layout = g->getComponent<RectLayout>();
        ASSERT_NE(layout, nullptr) << g->path();
        // The rectangle is in reference units, so the four bounds below hold without regard to the
        // size of the test's screen.
        const RectLayout::Rect r = layout->referenceRect();
        EXPECT_GE(r.min.x, 0.0f) << g->path();
        EXPECT_GE(r.min.y, 0.0f) << g->path();
        EXPECT_LE(r.max.x, RectLayout::kReference.x) << g->path();
        EXPECT_LE(r.max.y, RectLayout::kReference.y) << g->path();
        // rfind with position 0 can match only at the start of the path, which makes it a prefix
        // test. Buttons under Customization stay out of the count but still go through the
        // background and caption checks.
        if (g->getComponent<Button>()) {
            // The shop's buttons are the garage's and counted there.
            if (g->path().rfind("Customization/", 0) != 0) ++buttons;
            EXPECT_NE(g->getComponent<Image>(), nullptr) << g->path();
            EXPECT_NE(g->getComponentInChildren<Text>(true), nullptr) << g->path();
        }
    });
    // Without a lower limit, a walk that met no widgets would pass all the checks above.
    EXPECT_GT(widgets, 30);
    // Objects named after the field or operation they serve, as tests and the automation driver find them.
    const char* named[] = {
        "PrevBtn",           "NextBtn",          "PlayBtn",          "BuyButton", "buywithGems",
        "buywithWatchVideo", "WatchVideoForTry", "customizedButton", "BackBtn",   "closeInsufficientPanel"};
    // The equal count makes the list complete: ten buttons counted and ten names found. An
    // eleventh button on the screen fails here until its name is added to the array.
    EXPECT_EQ(buttons, static_cast<int>(std::size(named)));
    for (const char* name : named) {
        GameObject* g = find(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_NE(g->getComponent<Button>(), nullptr) << name;
    }
    for (const char* bar : {"Speed_Bar", "Handling_Bar", "Acceleration_Bar"}) {
        auto* img = find(bar)->getComponent<Image>();
        EXPECT_TRUE(img->filled) << bar;
    }
    for (const char* label : {"CashText", "GemsText"})
        EXPECT_NE(find(label)->getComponent<CashUpdate>(), nullptr);
}

TEST_F(VehicleScene, LayoutIsDrawableInEveryStateOfTheScreen) {
    const int coin = firstWith(VehicleUnlock::Coins);
    open();
    // Checks both roots in each state and reports without stopping, so one run lists the layout
    // problems of all states. The state text serves only to tell the messages apart.
    auto expectSound = [&](const char* state) {
        for (const char* root : {"AllPlayers", "Customization"})
            for (const std::string& p : ui::layoutProblems(find(root))) ADD_FAILURE() << state << ": " << p;
    };
    expectSound("owned vehicle");
    browseTo(coin);
    expectSound("locked coin vehicle");
    // The test gives the player no coins, so the purchase is refused and the panel for a short
    // balance opens.
    ASSERT_TRUE(click("BuyButton"));
    expectSound("not enough coins");
    ASSERT_TRUE(click("closeInsufficientPanel"));
    // Goes back to the first vehicle, which is owned, because the customize button is wanted next.
    // From position 2 this takes two presses.
    for (int i = coin; i > 0; --i) ASSERT_TRUE(click("PrevBtn"));
    ASSERT_TRUE(click("customizedButton"));
    expectSound("customization");
}

TEST_F(VehicleScene, SevenVehiclesStandInListOrderAndOnlyTheShownOneIsActive) {
    PlayerSelection* s = open();
    ASSERT_NE(s, nullptr);
    const auto& list = vehicleContent().vehicles;
    // The number is fixed on purpose beside the list comparison, so adding a vehicle to the
    // shipped list means changing it here too.
    ASSERT_EQ(s->Players.size(), 7u);
    for (size_t i = 0; i < list.size(); ++i) {
        ASSERT_TRUE(s->Players[i].PlayerObject) << i;
        EXPECT_EQ(s->Players[i].PlayerObject->name(), list[i].name);
        EXPECT_EQ(s->Players[i].playerID, list[i].playerID);
        EXPECT_EQ(isActive(list[i].name), i == 0) << list[i].name;
    }
    // Passing true takes in inactive objects. Six of the seven vehicles are hidden at this moment,
    // and their meshes would otherwise not be found.
    for (const PlayerAttributes& p : s->Players)
        EXPECT_FALSE(p.PlayerObject->getComponentsInChildren<MeshRenderer>(true).empty())
            << p.PlayerObject->name();
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject(), s->mainCamera.get());
    EXPECT_EQ(analytics.count("PlayrSeletion"), 1);
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_FALSE(isActive("PrevBtn"));
}

TEST_F(VehicleScene, CoinVehicleIsBoughtThroughTheButtonsAndTheLabelFollows) {
    const int pos = firstWith(VehicleUnlock::Coins);
    const int price = entryAt(pos).price;
    // One coin short is the closest refusal: with a price of 1000 the balance is 999.
    SaveData::Instance().setCoins(price - 1);
    open();
    browseTo(pos);
    EXPECT_EQ(textOf("playerPrice"), std::to_string(price));
    ASSERT_TRUE(click("BuyButton"));
    EXPECT_TRUE(isActive("incfientbalancepanal"));
    EXPECT_FALSE(isActive("PlayersAll"));
    // The button went away with PlayersAll, so a second press behind the open panel must not reach
    // it.
    EXPECT_FALSE(click("BuyButton"));
    ASSERT_TRUE(click("closeInsufficientPanel"));
    EXPECT_TRUE(isActive("PlayersAll"));

    // The shown vehicle is unchanged by the refusal, so the purchase is tried again without
    // browsing. Paying the price out of price + 250 leaves the 250 expected below.
    SaveData::Instance().setCoins(price + 250);
    ASSERT_TRUE(click("BuyButton"));
    frames(40);  // the counter counts down to the new balance
    EXPECT_EQ(textOf("CashText"), "250");
    EXPECT_EQ(prefs().getString(keys::unlockedPlayer(entryAt(pos).playerID)), "Purchased");
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_TRUE(isActive("customizedButton"));
}

TEST_F(VehicleScene, GemAndWatchVideoVehiclesOpenThroughTheirButtons) {
    const int gem = firstWith(VehicleUnlock::Gems);
    const int video = firstWith(VehicleUnlock::WatchVideo);
    // Exactly the price, which must be enough and leaves a balance of 0.
    SaveData::Instance().setGems(entryAt(gem).price);
    test::RecordingAds* ads = addAds();
    open();
    browseTo(video);
    EXPECT_FALSE(isActive("WatchVideoForTry"));
    ASSERT_TRUE(click("buywithWatchVideo"));
    // No frame runs between the press and these checks, so the recording ads must grant the reward
    // within the click itself.
    EXPECT_EQ(ads->count("ShowRewardedVideo"), 1);
    EXPECT_EQ(prefs().getString(keys::unlockedPlayer(entryAt(video).playerID)), "Purchased");

    loadNow("PlayerSelection");  // ownership is read back from the store
    frames(1);
    // The reloaded scene shows the first vehicle again, which is what browseTo() counts from.
    browseTo(gem);
    ASSERT_TRUE(click("buywithGems"));
    frames(40);
    EXPECT_EQ(textOf("GemsText"), "0");
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_FALSE(PlayerSelection::instance()->Players[static_cast<size_t>(video)].Locked);
}

TEST_F(VehicleScene, PlayTakesTheShownVehicleToTheLevelSelectionAndBackGoesToTheMenu) {
    const int coin = firstWith(VehicleUnlock::Coins);
    addAds();
    open();
    browseTo(coin);
    // No coins were set, so the vehicle is still locked here; the video for a try is what makes
    // PlayBtn available for it.
    ASSERT_TRUE(click("WatchVideoForTry"));
    ASSERT_TRUE(click("PlayBtn"));
    EXPECT_FALSE(isActive("AllPlayers"));
    EXPECT_TRUE(isActive("LoadingGoLevelSeletion"));
    // The choice is stored as the position in the list, and already at the press, before the next
    // scene loads.
    EXPECT_EQ(SaveData::Instance().finalPlayer(), coin);
    seconds(5.1);
    EXPECT_EQ(activeScene(), "LevelSelection");

    loadNow("PlayerSelection");
    frames(1);
    ASSERT_TRUE(click("BackBtn"));
    EXPECT_TRUE(isActive("LoadingScreen"));
    seconds(5.1);
    EXPECT_EQ(activeScene(), "MainMenu");
}

TEST_F(VehicleScene, CustomizeOpensItsPanelOverTheStandAndItsBackRestoresTheScreen) {
    PlayerSelection* s = open();
    // Set by hand so that the check after the press shows that opening the panel clears it.
    s->defaultPosition = true;
    ASSERT_TRUE(click("customizedButton"));
    EXPECT_TRUE(isActive("Customization"));
    EXPECT_FALSE(isActive("PlayersAll"));
    EXPECT_FALSE(s->defaultPosition);
    // This is the panel's own button. The screen's is BackBtn with a capital letter, and that one
    // leaves for the main menu.
    ASSERT_TRUE(click("backBtn"));
    EXPECT_FALSE(isActive("Customization"));
    EXPECT_TRUE(isActive("PlayersAll"));
    EXPECT_TRUE(isActive("customizedButton"));
}

// Every vehicle fits the view on the stand, the long Hauler as the small Ranger: the corners of its bounds,
// turned any way the turntable turns it, project inside the picture.
TEST_F(VehicleScene, EveryVehicleOnTheStandFitsTheView) {
    PlayerSelection* sel = open();
    ASSERT_NE(sel, nullptr);
    const auto& list = vehicleContent().vehicles;
    Camera* cam = sel->mainCamera->getComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].name);
        // The first vehicle is already shown after open(), so Next() is skipped for it; from then
        // on the shown vehicle keeps step with i.
        if (i > 0) sel->Next();
        seconds(3.0);  // the zoom eases to its new limits
        const VehicleFit fit = vehicleFit(list[i]);
        GameObject* model = sel->Players[i].PlayerObject.get();
        ASSERT_NE(model, nullptr);
        const glm::mat4 viewProj = cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix();
        float widest = 0.0f;
        // The three low bits of c choose the minimum or maximum on each axis, giving the eight
        // corners. For c = 5, binary 101, that is maximum x, minimum y and maximum z.
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 corner{c & 1 ? fit.boundsMax.x : fit.boundsMin.x,
                                   c & 2 ? fit.boundsMax.y : fit.boundsMin.y,
                                   c & 4 ? fit.boundsMax.z : fit.boundsMin.z};
            for (float turn = 0.0f; turn < 360.0f; turn += 45.0f) {
                const glm::vec3 local = glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0)) * corner;
                // The corner goes through the transform of the model's parent, not the model's
                // own, so the turn the turntable has reached at this moment is not added to the
                // tested one.
                const glm::vec4 clip =
                    viewProj * glm::vec4(model->transform().parent()->transformPoint(local), 1.0f);
                // Has to come before the division: a point behind the camera has a negative w, and
                // dividing by it could put the point inside the picture.
                ASSERT_GT(clip.w, 0.0f) << "in front of the camera";
                // After the division the picture spans -1 to 1 on both axes, so the largest
                // absolute x or y over all 64 points tells how much of it the vehicle fills.
                widest = std::max({widest, std::abs(clip.x / clip.w), std::abs(clip.y / clip.w)});
            }
        }
        EXPECT_LT(widest, 1.0f) << "a corner out of the picture";
        EXPECT_GT(widest, 0.4f) << "not lost in the distance";
    }
}

}  // namespace
}  // namespace br
