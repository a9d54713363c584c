// The garage as the game builds it: the shop over the stand bought through its buttons, the choice shown
// on the gameplay vehicle, tuning through the sliders, the orbit handing the camera to the shop and
// back, every vehicle kind built from the one builder, and the prize wheel in the main menu.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "frontend/player_selection.h"
#include "garage/customization.h"
#include "garage/garage_orbit.h"
#include "garage/mechanic_tuning.h"
#include "garage/player_customization.h"
#include "platform/core/find.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicles/wheel_controller.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/garage_content.h"
#include "scenes/ui_helpers.h"
#include "scenes/vehicle_content.h"
#include "scenes/vehicle_models.h"
#include "support/world.h"

namespace br {
namespace {

// Works the garage by clicking its buttons, then loads the level and checks that the same choices
// arrive there. What passes between the two scenes is the save: purchases and tuning are stored in
// the shop, and "Gameplay" builds its vehicle from them. Both scenes use the same
// PlayerCustomization and MechanicTuning components, so a value set on the stand can be compared
// directly with the driven vehicle. Other tests cover the camera's change of hands, the vehicle
// descriptions by themselves and the prize wheel in the main menu.
class GarageScene : public test::World {
  protected:
    GarageScene() { registerScenes(rt().scenes()); }
    // Returns void because gtest's ASSERT macros need it. A failed click leaves only this helper,
    // and the test that called it goes on.
    void openShop() {
        loadNow("PlayerSelection");
        frames(1);
        ASSERT_TRUE(click("customizedButton"));
        frames(1);
    }
    /// The active variant index among "<kind>0".."<kind>n" children of `parent`, -1 when none shows.
    static int shownVariant(GameObject* parent, const std::string& kind) {
        int at = -1;
        // Takes the number after the prefix, so "Decal2" gives 2. The length test keeps a bare
        // "Decal" away from stoi, which would throw without digits. If several variants are
        // active, the last one wins.
        for (auto& c : parent->children())
            if (c->name().rfind(kind, 0) == 0 && c->name().size() > kind.size() && c->activeSelf())
                at = std::stoi(c->name().substr(kind.size()));
        return at;
    }
    GameObject* player() { return GameObject::findWithTag("Player1"); }
};

TEST_F(GarageScene, APurchaseInTheShopShowsOnTheGameplayVehicleAfterARestart) {
    // Pays for exactly the three purchases below, which is why the balance must end at 0.
    SaveData::Instance().setCoins(300);
    openShop();
    // Adds one failure per problem, so a broken layout lists all its faults in a single run.
    for (const std::string& p : ui::layoutProblems(find("Customization"))) ADD_FAILURE() << p;
    ASSERT_TRUE(click("Decals"));
    EXPECT_TRUE(isActive("decalBar"));
    EXPECT_FALSE(isActive("colorBar"));
    ASSERT_TRUE(click("decalItem2"));
    ASSERT_TRUE(click("buyDecalsBtn"));
    ASSERT_TRUE(click("Spoilers"));
    ASSERT_TRUE(click("spoilerItem1"));
    ASSERT_TRUE(click("buySpoilerBtn"));
    ASSERT_TRUE(click("colors"));
    ASSERT_TRUE(click("colorItem3"));
    ASSERT_TRUE(click("buyColorsBtn"));
    EXPECT_EQ(SaveData::Instance().Coins(), 0);
    EXPECT_EQ(find("colorItem3")->children().front()->getComponent<Text>()->text(), "Purchased");
    // The neighbour still shows its price, so buying one colour has not marked the others.
    EXPECT_EQ(find("colorItem2")->children().front()->getComponent<Text>()->text(), "Price:100");
    ASSERT_TRUE(click("backBtn"));

    // The level builds the chosen vehicle anew from the save, as after a restart.
    SaveData::Instance().setFinalPlayer(0);
    loadNow("Gameplay");
    frames(2);
    GameObject* p = player();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shownVariant(p, "Decal"), 2);
    EXPECT_EQ(shownVariant(p, "Spoiler"), 1);
    auto* custom = p->getComponent<PlayerCustomization>();
    ASSERT_NE(custom, nullptr);
    // The item number in the shop is the index into the palette: colorItem3 is palette[3].
    EXPECT_EQ(custom->paint[0]->color(), garageContent().palette[3]);
    // No tyres were bought, so a front and a rear wheel must both show variant 0.
    for (const char* w : {"WheelFLVisual", "WheelRRVisual"})
        EXPECT_EQ(shownVariant(p->transform().find(w)->gameObject(), "Tyre"), 0) << w;
}

// The player sees which category is open and which item the vehicle on the stand shows.
TEST_F(GarageScene, TheOpenTabAndTheChosenItemOfEachBarAreMarked) {
    openShop();
    auto tabLit = [&](const char* tab) {
        return find(tab)->getComponent<Image>()->color == Color(ui::colors::accent);
    };
    // A chosen item is known by its outline width, an open tab by its accent colour.
    auto marked = [&](const std::string& item) { return find(item)->getComponent<Image>()->outline > 0.0f; };
    frames(1);
    EXPECT_TRUE(tabLit("colors"));
    EXPECT_TRUE(marked("colorItem0"));
    // Choosing is enough to move the mark; nothing is bought in this test.
    ASSERT_TRUE(click("colorItem4"));
    frames(1);
    EXPECT_TRUE(marked("colorItem4"));
    EXPECT_FALSE(marked("colorItem0"));
    ASSERT_TRUE(click("tyres"));
    ASSERT_TRUE(click("tyreItem2"));
    frames(1);
    EXPECT_TRUE(tabLit("tyres"));
    EXPECT_FALSE(tabLit("colors"));
    EXPECT_TRUE(marked("tyreItem2"));
    EXPECT_FALSE(marked("tyreItem0"));
    ASSERT_TRUE(click("engines"));
    frames(1);
    EXPECT_TRUE(tabLit("engines"));
    EXPECT_FALSE(tabLit("tyres"));
}

TEST_F(GarageScene, TheSlidersTuneTheStandVehicleAndTheSavedTuningDrivesInTheLevel) {
    openShop();
    ASSERT_TRUE(click("engines"));
    EXPECT_TRUE(isActive("TuningPanel"));
    // The tuning sits on the same object as the customization, so the instance of one leads to the
    // other.
    auto* tuning = PlayerCustomization::instance()->getComponent<MechanicTuning>();
    ASSERT_NE(tuning, nullptr);
    auto* slider = find("wheelRadius")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), tuning->wheelRadius);
    // Sliders run from 0 to 1; this pulls the radius to its upper end, which is the 1.0 read back
    // in the level.
    ASSERT_TRUE(slider->drag(1.0f));
    frames(1);
    const float radius = tuning->CurrentRadius();
    auto* wc = tuning->Wc[0].get();
    EXPECT_FLOAT_EQ(wc->radius(), radius);
    // The wheel's visual is scaled by the radius on all three axes, so the drawn wheel matches the
    // one used for driving.
    EXPECT_EQ(wc->visual()->transform().localScale(), glm::vec3(radius));
    // Saving is a step of its own and has to happen before the next scene loads and reads the
    // tuning.
    ASSERT_TRUE(click("SaveSetting"));

    SaveData::Instance().setFinalPlayer(0);
    loadNow("Gameplay");
    frames(2);
    auto* driven = player()->getComponent<MechanicTuning>();
    EXPECT_FLOAT_EQ(driven->wheelRadius, 1.0f);
    // maxRadius counts on top of minRadius here: with 0.3 and 0.2 the radius must exceed 0.3 +
    // 0.99 * 0.2 = 0.498.
    EXPECT_GT(driven->CurrentRadius(),
              driven->minRadius + 0.99f * driven->maxRadius);  // the top of its range
    // Wheel 2 here and wheel 0 on the stand, so a radius given to the first wheel alone would be
    // noticed.
    EXPECT_FLOAT_EQ(driven->Wc[2]->radius(), driven->CurrentRadius());
}

TEST_F(GarageScene, TheShopTakesTheCameraFromTheOrbitAndGivesItBackWhereItLeftIt) {
    openShop();
    auto* orbit = findObjectOfType<garageOrbit>();
    ASSERT_NE(orbit, nullptr);
    // Orbit and shop both move the same camera, so the orbit must rest while the shop is open.
    EXPECT_FALSE(orbit->orbiting());
    ASSERT_TRUE(click("Decals"));
    // Time for the camera to travel to the decal view before its position is compared.
    seconds(1.0);
    GameObject* camera = PlayerSelection::instance()->mainCamera.get();
    const glm::vec3 view = find("cameraDecalsPosition")->transform().position();
    EXPECT_LT(glm::distance(camera->transform().position(), view), 0.01f);
    ASSERT_TRUE(click("backBtn"));
    EXPECT_TRUE(orbit->orbiting());
    EXPECT_FALSE(PlayerSelection::instance()->defaultPosition);
    frames(1);
    EXPECT_LT(glm::distance(camera->transform().position(), view), 0.6f);  // picked up near the view
}

TEST_F(GarageScene, EveryVehicleKindIsItsOwnShapeWithItsVariantsAndWheelsUnderItsBody) {
    const GarageContent& garage = garageContent();
    // The shop test above clicks up to colorItem4, which needs five colours.
    ASSERT_GE(garage.palette.size(), 5u);
    // Sets drop equal entries, so their sizes count distinct body shapes and wheel radii.
    std::set<std::tuple<float, float, float>> bodies;
    std::set<float> radii;
    for (size_t i = 0; i < vehicleContent().vehicles.size(); ++i) {
        const VehicleEntry& v = vehicleContent().vehicles[i];
        SimpleVehicleDesc desc = vehicleModelDesc(v, garage);
        bodies.insert({desc.bodySize.x, desc.bodySize.y, desc.bodySize.z});
        radii.insert(desc.wheelRadius);
        EXPECT_EQ(desc.look.tyres.size(), 4u) << v.name;
        EXPECT_EQ(desc.look.spoilers.size(), 3u) << v.name;
        EXPECT_EQ(desc.look.decals.size(), 3u) << v.name;
        // Resting on its springs, the origin is on the ground and the wheels inside the track.
        EXPECT_NEAR(restingHeight(desc, 0.0f), 0.0f, 1e-5f) << v.name;
        EXPECT_LT(desc.halfTrack + 0.5f * desc.wheelRadius, desc.bodySize.x) << v.name;
        // The front axle may stand ahead of the body by less than one wheel radius: for a body 5 m
        // long and a radius of 0.5 m the limit is 3 m.
        EXPECT_LT(desc.frontAxle, 0.5f * desc.bodySize.z + desc.wheelRadius) << v.name;
    }
    EXPECT_EQ(bodies.size(), vehicleContent().vehicles.size());  // shapes differ, not just paints
    EXPECT_GE(radii.size(), 6u);
}

TEST_F(GarageScene, TheMainMenuWheelSpinsOnceForFreeAndPaysIntoCoins) {
    loadNow("MainMenu");
    frames(1);
    // The reward panel is closed first, before the menu's spinner button is used.
    ASSERT_TRUE(click("CloseReawardPanel"));
    ASSERT_TRUE(click("openSpinner"));
    frames(1);
    for (const std::string& p : ui::layoutProblems(find("spinnerObj"))) ADD_FAILURE() << p;
    EXPECT_FALSE(isActive("claimBtn"));
    ASSERT_TRUE(click("uiSpinButton"));
    EXPECT_EQ(find("uiSpinButton")->children().front()->getComponent<Text>()->text(), "Spinning");
    // The spin's length comes from content; the 0.2 s on top lets the result settle.
    seconds(garageContent().spinSeconds + 0.2);
    EXPECT_TRUE(isActive("claimBtn"));
    // Read before the claim, so that the last check can show the claim adds nothing.
    const int coins = prefs().getInt("coins");
    // The test does not fix which piece wins, so it accepts the amount of any prize in the
    // content.
    std::set<int> amounts;
    for (const PrizePiece& p : garageContent().prizes) amounts.insert(p.Amount);
    EXPECT_TRUE(amounts.count(coins)) << coins;
    ASSERT_TRUE(click("claimBtn"));
    EXPECT_EQ(prefs().getInt("coins"), coins);  // the free prize was paid when it was won
}

}  // namespace
}  // namespace br
