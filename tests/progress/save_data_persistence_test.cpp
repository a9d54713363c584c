// What the progress store writes outlives the runtime: a second runtime on the same data directory
// (as after a restart of the game) reads it back from the SQLite store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/runtime.h"
#include "progress/keys.h"
#include "progress/prefs.h"
#include "progress/save_data.h"
#include "support/temp_dir.h"

namespace br {
namespace {

using test::TempDir;

TEST(SavePersistence, ValuesWrittenSurviveARestartButCurrentLevelsStartAtZero) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    {
        Runtime rt(dir.runtimeOptions());
        SaveData& data = SaveData::Instance();
        data.setCoins(1234);
        data.setGems(56);
        data.setLevel(7);
        data.setLevelRacing(3);
        data.setLevelDesert(4);
        data.setLevelSnow(5);
        data.setModeID(modes::kDesert);
        data.setFinalPlayer(6);
        data.CurrentLevel = 9;
        prefs::set(keys::sound, keys::kSoundOff);
        rt.prefs().setString(keys::unlockedPlayer(3), keys::kPurchased);
    }
    ASSERT_TRUE(std::filesystem::exists(dir.path() + "/prefs.db"));
    {
        Runtime rt(dir.runtimeOptions());
        SaveData& data = SaveData::Instance();
        EXPECT_EQ(data.Coins(), 1234);
        EXPECT_EQ(data.Gems(), 56);
        EXPECT_EQ(data.Level(), 7);
        EXPECT_EQ(data.LevelRacing(), 3);
        EXPECT_EQ(data.LevelDesert(), 4);
        EXPECT_EQ(data.LevelSnow(), 5);
        EXPECT_EQ(data.ModeID(), modes::kDesert);
        EXPECT_EQ(data.finalPlayer(), 6);
        EXPECT_EQ(data.CurrentLevel, 0);
        EXPECT_EQ(prefs::get(keys::sound), "off");
        EXPECT_EQ(rt.prefs().getString("UnlockedPlayer3"), "Purchased");
        // A direct write (as the rewards make) is as durable as one through SaveData.
        rt.prefs().setInt("coins", 500);
    }
    {
        Runtime rt(dir.runtimeOptions());
        EXPECT_EQ(SaveData::Instance().Coins(), 500);
    }
}

}  // namespace
}  // namespace br
