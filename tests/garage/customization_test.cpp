// The customization shop against a small stand built in the test: prices and labels, coins, previews
// that the back button undoes, free first items, saved variants shown on enable, and camera views.
#include "garage/customization.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "frontend/player_selection.h"
#include "garage/player_customization.h"
#include "platform/render/material.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "support/world.h"

namespace br {
namespace {

// This id ends up inside the preference keys, as in PlayerTyres3. It differs from the player index
// 1 used below, so mixing up the two would show as a wrong key.
constexpr int32_t kVehicle = 3;
const Color kFactory{0.8f, 0.2f, 0.1f, 1.0f};
const Color kBlue{0.1f, 0.2f, 0.9f, 1.0f};

// The stand is built inside a scene callback, so its objects belong to a loaded scene. The shop
// panel starts inactive, and a test calls open() when it wants the shop to be enabled.
class Shop : public test::World {
  protected:
    Shop() {
        addScene("Garage", [this](Scene&) { build(); });
        loadNow("Garage");
    }

    // The position in the returned list is the item index that the shop and the saved preferences
    // use.
    static std::vector<Handle<GameObject>> variants(const char* word, GameObject* parent, int n) {
        std::vector<Handle<GameObject>> out;
        for (int i = 0; i < n; ++i) out.emplace_back(GameObject::create(word + std::to_string(i), parent));
        return out;
    }
    // Item 0 starts as Free and the others as a question mark, so a test can tell which labels the
    // shop wrote and which it left alone.
    static std::vector<Handle<GameObject>> itemButtons(const char* word, GameObject* bar, int n) {
        std::vector<Handle<GameObject>> out;
        for (int i = 0; i < n; ++i) {
            GameObject* b = GameObject::create(word + std::to_string(i), bar);
            GameObject::create("Price", b)->addComponent<Text>()->setText(i == 0 ? "Free" : "?");
            out.emplace_back(b);
        }
        return out;
    }

    // Fills in the selection screen, the vehicle and then the shop. The pointers assigned here are
    // what the tests work with, so the scene must be loaded before any of them is used.
    void build() {
        sel = GameObject::create("PlayerSelection")->addComponent<PlayerSelection>();
        camera = GameObject::create("mainCamera");
        sel->mainCamera = camera;
        GameObject* model = GameObject::create("Vehicle");
        paint = std::make_shared<Material>("Paint", kFactory);
        vehicle = model->addComponent<PlayerCustomization>();
        vehicle->playerID = kVehicle;
        vehicle->defaultColor = kFactory;
        // Two wheels with four tyre objects each, so the tests notice a choice that reaches just
        // one wheel.
        for (const char* wheel : {"FL", "FR"}) vehicle->tyres.push_back({wheel, variants("Tyre", model, 4)});
        vehicle->spoilers = variants("Spoiler", model, 3);
        vehicle->decals = variants("Decal", model, 3);

        GameObject* panel = GameObject::create("Customization");
        shop = panel->addComponent<Customization>();
        // Entry 0 is deliberately not the factory colour. A return to kFactory therefore shows
        // that opening the shop replaced this white.
        shop->allColors = {Color::white(), kBlue, Color::black()};
        // The paint is attached to player 1 alone and the selection points there, so a colour
        // change that ignored sel->current would not reach it.
        shop->Players = {playerStats{}, playerStats{}};
        shop->Players[1].playerMat = {paint};
        sel->current = 1;
        shop->UI_ColorsObj = itemButtons("Color", panel, 3);
        shop->UI_TyresObj = itemButtons("TyreItem", panel, 4);
        shop->UI_SpoilersObj = itemButtons("SpoilerItem", panel, 3);
        shop->UI_DecalsObj = itemButtons("DecalItem", panel, 3);
        // Pointers to members let one loop create these widgets and assign them. They start
        // inactive, so an active one in a test was switched on after the build.
        for (auto f :
             {&Customization::insufficentCash, &Customization::successfullyPurchased,
              &Customization::buyColorsBtn, &Customization::buyTyresBtn, &Customization::buySpoilerBtn,
              &Customization::buyDecalsBtn, &Customization::colorBar, &Customization::tyreBar}) {
            GameObject* g = GameObject::create("Widget", panel);
            g->setActive(false);
            shop->*f = g;
        }
        int n = 0;
        // The views stand at x 10, 20, 30 and 40 in the order listed. The distinct places let the
        // easing test compute where the camera must be, with decals at 40.
        for (auto f : {&Customization::cameraColorPosition, &Customization::cameraTyrePosition,
                       &Customization::cameraSpoilerPosition, &Customization::cameraDecalsPosition}) {
            GameObject* g = GameObject::create("View", panel);
            g->transform().setPosition({static_cast<float>(++n) * 10.0f, 0.0f, 0.0f});
            shop->*f = g;
        }
        panel->setActive(false);
    }

    void open() { shop->gameObject()->setActive(true); }
    // Relies on the price text being the first child of its button, as itemButtons() creates it.
    std::string label(const std::vector<Handle<GameObject>>& items, size_t i) {
        return items[i]->children().front()->getComponent<Text>()->text();
    }
    bool on(const Handle<GameObject>& h) { return h->activeSelf(); }
    // Returns the index of the active variant, or -1 when none is active. A second active variant
    // fails the calling test, so a preview that forgets to hide the old item is caught here.
    int shown(const std::vector<Handle<GameObject>>& v) {
        int at = -1;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]->activeSelf()) {
                EXPECT_EQ(at, -1) << "two variants shown";
                at = static_cast<int>(i);
            }
        return at;
    }

    PlayerSelection* sel = nullptr;
    PlayerCustomization* vehicle = nullptr;
    Customization* shop = nullptr;
    GameObject* camera = nullptr;
    std::shared_ptr<Material> paint;
};

TEST_F(Shop, LabelsReadPriceUntilBoughtThenPurchasedAndExactlyOneHundredCoinsBuys) {
    // Exactly the price of one item: the purchase must be allowed when the balance equals the
    // price, and must leave 0.
    SaveData::Instance().setCoins(100);
    open();
    for (auto* items :
         {&shop->UI_ColorsObj, &shop->UI_TyresObj, &shop->UI_SpoilersObj, &shop->UI_DecalsObj}) {
        EXPECT_EQ(label(*items, 0), "Free");  // item 0 keeps its own label
        for (size_t i = 1; i < items->size(); ++i) EXPECT_EQ(label(*items, i), "Price:100");
    }
    shop->tyres();
    // Choosing an item that is not bought shows it and offers the buy button. The purchase is a
    // separate call that acts on this last choice.
    shop->updateTyres(2);
    EXPECT_TRUE(on(shop->buyTyresBtn));
    EXPECT_FALSE(prefs().hasKey(keys::playerTyres(kVehicle)));  // a preview saves nothing
    shop->buyTyres();
    EXPECT_EQ(SaveData::Instance().Coins(), 0);
    // The key ends in vehicle 3 and item 2. The stored 2 marks a bought item and is not the index:
    // colour 1 below also stores 2, under colorPurchased31.
    EXPECT_EQ(prefs().getInt("tyrePurchased32"), 2);
    EXPECT_EQ(prefs().getInt("PlayerTyres3"), 2);
    EXPECT_EQ(label(shop->UI_TyresObj, 2), "Purchased");
    EXPECT_EQ(label(shop->UI_TyresObj, 1), "Price:100");
    EXPECT_FALSE(on(shop->buyTyresBtn));
    EXPECT_TRUE(on(shop->successfullyPurchased));
    EXPECT_FALSE(on(shop->insufficentCash));

    // With 99 coins the same kind of purchase opens the panel and changes nothing.
    SaveData::Instance().setCoins(99);
    shop->updateSpoiler(1);
    shop->buySpoiler();
    EXPECT_TRUE(on(shop->insufficentCash));
    EXPECT_EQ(SaveData::Instance().Coins(), 99);
    EXPECT_FALSE(prefs().hasKey("spoilerPurchased31"));
    EXPECT_FALSE(prefs().hasKey("PlayerSpoilers3"));
    EXPECT_EQ(shown(vehicle->spoilers), 1);  // the preview stays
}

// The material is checked directly, because a preview changes the paint at once while the saved
// choice stays as it was. Going back must read that saved choice again.
TEST_F(Shop, AnUnboughtColourPreviewsAndBackRestoresTheSavedOne) {
    SaveData::Instance().setCoins(500);
    open();
    shop->updateColor(1);
    EXPECT_EQ(paint->color(), kBlue);
    EXPECT_TRUE(on(shop->buyColorsBtn));
    shop->backBtn();
    EXPECT_EQ(paint->color(), kFactory);  // entry 0 became the factory paint on opening

    // Bought, then another preview: back returns to the bought one.
    open();
    shop->updateColor(1);
    shop->buyColor();
    EXPECT_EQ(prefs().getInt("colorPurchased31"), 2);
    // Unlike the purchase mark, this value is the index of the chosen colour, here 1 for kBlue.
    EXPECT_EQ(prefs().getInt("PlayerColor3playerStats"), 1);
    EXPECT_EQ(SaveData::Instance().Coins(), 400);
    shop->updateColor(2);
    EXPECT_EQ(paint->color(), Color::black());
    shop->backBtn();
    EXPECT_EQ(paint->color(), kBlue);
    // The single purchase took 500 down to 400. Previewing black and going back must cost nothing.
    EXPECT_EQ(SaveData::Instance().Coins(), 400);
}

TEST_F(Shop, ItemZeroIsFreeInEveryCategoryAndBoughtItemsAreChosenWithoutPaying) {
    SaveData::Instance().setCoins(0);
    open();
    // One row per category: the call that chooses an item, the buy button it controls and the key
    // that holds the saved choice.
    struct Case {
        std::function<void(int32_t)> choose;
        GameObject* buy;
        std::string key;
    };
    // A lambda cannot capture a class member by name, so the pointer is copied into a local first.
    Customization* s = shop;
    const std::vector<Case> cases = {
        {[s](int32_t i) { s->updateColor(i); }, s->buyColorsBtn.get(), "PlayerColor3playerStats"},
        {[s](int32_t i) { s->updateTyres(i); }, s->buyTyresBtn.get(), "PlayerTyres3"},
        {[s](int32_t i) { s->updateSpoiler(i); }, s->buySpoilerBtn.get(), "PlayerSpoilers3"},
        {[s](int32_t i) { s->updateDecals(i); }, s->buyDecalsBtn.get(), "PlayerDecals3"}};
    for (const Case& c : cases) {
        // No category has an item 7, so the value works as a marker. Previewing item 1 must leave
        // it alone, while free item 0 must overwrite it with 0.
        prefs().setInt(c.key, 7);
        c.choose(1);
        EXPECT_TRUE(c.buy->activeSelf()) << c.key;
        EXPECT_EQ(prefs().getInt(c.key), 7) << c.key;
        c.choose(0);
        EXPECT_FALSE(c.buy->activeSelf()) << c.key;
        EXPECT_EQ(prefs().getInt(c.key), 0) << c.key;
    }
    // Marks decal 2 of vehicle 3 as bought without going through the shop. Choosing it must then
    // save it at once, with a balance of 0 and no buy button.
    prefs().setInt("decalsPurchased32", 2);
    shop->updateDecals(2);
    EXPECT_FALSE(on(shop->buyDecalsBtn));
    EXPECT_EQ(prefs().getInt("PlayerDecals3"), 2);
    EXPECT_EQ(SaveData::Instance().Coins(), 0);
}

TEST_F(Shop, SavedVariantsShowWhenTheVehicleIsEnabledAndBackUndoesPreviews) {
    // Nothing saved: tyre 0 on every wheel, no spoiler and no decal.
    EXPECT_EQ(PlayerCustomization::instance().get(), vehicle);
    // The defaults differ by category: a vehicle always needs a tyre, while a missing spoiler or
    // decal key means that none is shown.
    for (auto& wheel : vehicle->tyres) EXPECT_EQ(shown(wheel.Models), 0);
    EXPECT_EQ(shown(vehicle->spoilers), -1);
    EXPECT_EQ(shown(vehicle->decals), -1);

    prefs().setInt("PlayerTyres3", 3);
    // A saved 0 is a real choice and shows spoiler 0. It must not be treated like the missing key
    // above, which shows no spoiler.
    prefs().setInt("PlayerSpoilers3", 0);
    prefs().setInt("PlayerDecals3", 2);
    prefs().setInt("PlayerColor3playerStats", 1);
    // The vehicle looks up the saved colour index in its own palette, so index 1 must be kBlue
    // here for the paint to match without the shop.
    vehicle->palette = {kFactory, kBlue};
    vehicle->paint = {paint};
    // Switching the object off and on runs its enable step again, now with the saved values in
    // place.
    vehicle->gameObject()->setActive(false);
    vehicle->gameObject()->setActive(true);
    for (auto& wheel : vehicle->tyres) EXPECT_EQ(shown(wheel.Models), 3);
    EXPECT_EQ(shown(vehicle->spoilers), 0);
    EXPECT_EQ(shown(vehicle->decals), 2);
    EXPECT_EQ(paint->color(), kBlue);  // the saved paint shows without a visit to the shop

    open();
    shop->updateTyres(1);
    shop->updateSpoiler(2);
    shop->updateDecals(0);  // free: saved at once
    for (auto& wheel : vehicle->tyres) EXPECT_EQ(shown(wheel.Models), 1);
    shop->backBtn();
    for (auto& wheel : vehicle->tyres) EXPECT_EQ(shown(wheel.Models), 3);
    EXPECT_EQ(shown(vehicle->spoilers), 0);
    // Decal 0 replaced the saved 2 when it was chosen, so going back keeps 0. The tyre and spoiler
    // were mere previews and return to 3 and 0.
    EXPECT_EQ(shown(vehicle->decals), 0);
}

TEST_F(Shop, CategoriesPickTheirCameraViewAndTheCameraEasesHalfWayEachFrame) {
    open();
    struct Case {
        std::function<void()> select;
        GameObject* view;
        bool spoilerAndDecalButtonsHidden;
    };
    Customization* s = shop;
    const std::vector<Case> cases = {{[s] { s->colors(); }, s->cameraColorPosition.get(), true},
                                     {[s] { s->tyres(); }, s->cameraTyrePosition.get(), true},
                                     {[s] { s->Spoilers(); }, s->cameraSpoilerPosition.get(), true},
                                     {[s] { s->Decals(); }, s->cameraDecalsPosition.get(), true},
                                     {[s] { s->engines(); }, s->cameraSpoilerPosition.get(), false}};
    for (const Case& c : cases) {
        // Both buttons are forced on before each selection, so a hidden one was hidden by that
        // selection and not left over from the previous row.
        shop->buySpoilerBtn->setActive(true);
        shop->buyColorsBtn->setActive(true);
        c.select();
        // Engines have no view of their own here and share the spoiler one. They also leave the
        // spoiler buy button as it was, which is why the last row expects false.
        EXPECT_EQ(shop->followedView(), c.view);
        EXPECT_FALSE(on(shop->buyColorsBtn));
        EXPECT_EQ(on(shop->buySpoilerBtn), !c.spoilerAndDecalButtonsHidden);
    }
    // The decals view is at x 40. From 0 the camera covers half the remaining distance per frame:
    // 20 after the first, 30 after the second.
    shop->Decals();
    camera->transform().setPosition({0.0f, 0.0f, 0.0f});
    frames(1);
    EXPECT_NEAR(camera->transform().position().x, 20.0f, 1e-4f);  // half of the way to x 40
    frames(1);
    EXPECT_NEAR(camera->transform().position().x, 30.0f, 1e-4f);
    // With the game stopped the camera must stand still. Three more running frames would have
    // taken it to 35, 37.5 and 38.75.
    Time::setTimeScale(0.0f);
    frames(3);
    EXPECT_NEAR(camera->transform().position().x, 30.0f, 1e-4f);

    // Closing hands the camera back to the selection screen's glide home.
    sel->defaultPosition = false;
    shop->gameObject()->setActive(false);
    EXPECT_TRUE(sel->defaultPosition);
}

// Vehicle 1 with item 12 and vehicle 11 with item 2 both give colorPurchased112. Adding a
// separator would change the keys, and purchases stored under the present ones would no longer be
// found.
TEST(ShopKeys, NumbersJoinWithoutSeparatorSoTheseTwoMeetAsStoredSavesExpect) {
    EXPECT_EQ(keys::colorPurchased(1, 12), keys::colorPurchased(11, 2));
    EXPECT_EQ(keys::colorPurchased(3, 5), "colorPurchased35");
}

}  // namespace
}  // namespace br
