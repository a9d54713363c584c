// The way into the game through the real build list and builders: splash, main menu, vehicle selection
// with a bought vehicle, and the mode screen's level panel, each move made by a loading screen.
#include <gtest/gtest.h>

#include "frontend/player_selection.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "scenes/build_list.h"
#include "scenes/vehicle_content.h"
#include "support/world.h"

namespace br {
namespace {

class SceneFlow : public test::World {
  protected:
    SceneFlow() { registerScenes(rt().scenes()); }
};

TEST_F(SceneFlow, SplashToMenuToVehicleSelectionToTheLevelPanelWithTheBoughtVehicle) {
    const auto& vehicles = vehicleContent().vehicles;
    ASSERT_GE(vehicles.size(), 2u);
    ASSERT_EQ(vehicles[1].unlock, VehicleUnlock::Coins);
    SaveData::Instance().setCoins(vehicles[1].price);

    loadNow("Splash");
    seconds(10.1);
    ASSERT_EQ(activeScene(), "MainMenu");
    EXPECT_EQ(analytics.count("MainMenu"), 1);

    ASSERT_TRUE(click("PlayBtn"));
    seconds(5.1);
    ASSERT_EQ(activeScene(), "PlayerSelection");
    EXPECT_EQ(analytics.count("PlayrSeletion"), 1);

    ASSERT_TRUE(click("NextBtn"));
    EXPECT_FALSE(click("PlayBtn"));  // locked: no play button yet
    ASSERT_TRUE(click("BuyButton"));
    EXPECT_EQ(SaveData::Instance().Coins(), 0);
    ASSERT_TRUE(click("PlayBtn"));
    EXPECT_EQ(SaveData::Instance().finalPlayer(), 1);
    seconds(5.1);
    ASSERT_EQ(activeScene(), "LevelSelection");
    EXPECT_EQ(analytics.count("LevelSeletion"), 1);

    ASSERT_TRUE(click("playMode1"));
    EXPECT_TRUE(isActive("LevelSelections"));
    EXPECT_EQ(SaveData::Instance().ModeID(), modes::kMain);
    EXPECT_TRUE(isActive("1"));

    // Back to the vehicle selection: the bought vehicle is still owned there.
    ASSERT_TRUE(click("BackLevelSelections"));
    ASSERT_TRUE(click("BackBtn"));
    seconds(5.1);
    ASSERT_EQ(activeScene(), "PlayerSelection");
    ASSERT_TRUE(click("NextBtn"));
    EXPECT_TRUE(isActive("PlayBtn"));
    EXPECT_FALSE(PlayerSelection::instance()->Players[1].Locked);
}

}  // namespace
}  // namespace br
