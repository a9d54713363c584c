// The progress store over the preference store, and the catalogue of keys it and other screens use.
#include "progress/save_data.h"

#include <gtest/gtest.h>

#include <string>

#include "progress/keys.h"
#include "progress/prefs.h"
#include "support/world.h"

namespace br {
namespace {

using Getter = int32_t (SaveData::*)() const;
using Setter = void (SaveData::*)(int32_t);

// Ties a stored key to the SaveData accessors for it, so a test can write through one side and
// read through the other. Because get and set are member pointers, the same loop covers every row
// and a new property needs only a new row.
struct Property {
    const char* key;
    Getter get;
    Setter set;
    // What the getter returns while the key is absent from the store.
    int32_t fresh;
};

// The save format of installed games: key spellings and fresh-install values must never change.
const Property kProperties[] = {
    {"coins", &SaveData::Coins, &SaveData::setCoins, 0},
    {"gems", &SaveData::Gems, &SaveData::setGems, 0},
    {"Level", &SaveData::Level, &SaveData::setLevel, 1},
    {"LevelRacing", &SaveData::LevelRacing, &SaveData::setLevelRacing, 1},
    {"LevelDesert", &SaveData::LevelDesert, &SaveData::setLevelDesert, 1},
    {"LevelSnow", &SaveData::LevelSnow, &SaveData::setLevelSnow, 1},
    {"playMode", &SaveData::ModeID, &SaveData::setModeID, 1},
    {"selectedPlayer", &SaveData::finalPlayer, &SaveData::setFinalPlayer, 0},
};

// A listener that only counts. Events take the object's address together with the operation, so
// two counters sharing hit() are still separate subscriptions.
struct Counter {
    int calls = 0;
    void hit() { ++calls; }
};

class Progress : public test::World {};

// The order inside the loop matters: the getter runs first and hasKey second, so a getter that
// saved its fallback would be caught.
TEST_F(Progress, FreshInstallReadsEveryDefaultWithoutStoringAnything) {
    SaveData& data = SaveData::Instance();
    for (const Property& p : kProperties) {
        EXPECT_EQ((data.*p.get)(), p.fresh) << p.key;
        EXPECT_FALSE(prefs().hasKey(p.key)) << p.key << ": a read must not store the default";
    }
    EXPECT_EQ(data.CurrentLevel, 0);
    EXPECT_EQ(data.RacingTrakCurrentLevel, 0);
    EXPECT_EQ(data.CurrentLevelDesert, 0);
    EXPECT_EQ(data.CurrentLevelSnow, 0);

    // Holds the key constant beside its spelling and default written out by hand, so a change to
    // either in the catalogue fails here.
    struct IntCase {
        IntPref key;
        const char* name;
        int32_t fresh;
    };
    for (IntCase c : {IntCase{keys::mode, "Mode", 0}, IntCase{keys::unlockMode3, "UnlockMode3", 0},
                      IntCase{keys::unlockMode4, "UnlockMode4", 0}, IntCase{keys::control, "control", 0},
                      IntCase{keys::cam, "CAM", 0}, IntCase{keys::phoneCall, "PhoneCall", 0},
                      IntCase{keys::rewardPanel, "RewardPanel", 0}, IntCase{keys::coins, "coins", 0},
                      IntCase{keys::level, "Level", 1}, IntCase{keys::playMode, "playMode", 1}}) {
        EXPECT_EQ(c.key.name, c.name);
        EXPECT_EQ(prefs::get(c.key), c.fresh) << c.name;
    }
    EXPECT_EQ(keys::sound.name, "sound");
    EXPECT_EQ(prefs::get(keys::sound), "on");
    EXPECT_EQ(keys::qualityLevel.name, "QualityLevel");
    EXPECT_EQ(prefs::get(keys::qualityLevel), "High");
    EXPECT_EQ(keys::masterVolume.name, "MasterVolume");
    EXPECT_FLOAT_EQ(prefs::get(keys::masterVolume), 1.0f);
    EXPECT_EQ(keys::orbitDistance.name, "DISTANCE");
    EXPECT_FLOAT_EQ(prefs::get(keys::orbitDistance), 0.0f);
}

TEST_F(Progress, PropertiesReadAndWriteTheirKeysUnchanged) {
    SaveData& data = SaveData::Instance();
    // Each row gets numbers of its own: coins writes -40 and reads back -39, gems uses -33 and
    // -32, and so on up to selectedPlayer with 9 and 10. An accessor bound to another row's key
    // therefore cannot match by chance.
    int32_t value = -40;  // negative balances are stored as given; callers check before subtracting
    for (const Property& p : kProperties) {
        (data.*p.set)(value);
        // The fallback 12345 is never written by the loop, so a setter that stored nothing under
        // this key shows up as 12345.
        EXPECT_EQ(prefs().getInt(p.key, 12345), value) << p.key;
        prefs().setInt(p.key, value + 1);  // reads are not cached
        EXPECT_EQ((data.*p.get)(), value + 1) << p.key;
        value += 7;
    }
}

TEST_F(Progress, OnlyCurrencyWritesNotifyEvenWhenTheValueIsUnchanged) {
    Counter cash, gems;
    SaveData::allCashUpdate().add(&cash, &Counter::hit);
    SaveData::allGemsUpdate().add(&gems, &Counter::hit);
    SaveData& data = SaveData::Instance();

    // The key is still absent here and the getter would give 0 by default, yet both writes must
    // count.
    data.setCoins(0);  // already 0
    data.setCoins(0);
    EXPECT_EQ(cash.calls, 2);
    EXPECT_EQ(gems.calls, 0);
    data.setGems(3);
    EXPECT_EQ(cash.calls, 2);
    EXPECT_EQ(gems.calls, 1);

    for (const Property& p : kProperties) {
        // Comparing the setter pointers leaves out the two currencies; the other six rows are
        // written and neither counter may move.
        if (p.set == &SaveData::setCoins || p.set == &SaveData::setGems) continue;
        (data.*p.set)(5);
    }
    EXPECT_EQ(cash.calls, 2);
    EXPECT_EQ(gems.calls, 1);

    // Removal takes out the entry of that object and operation only.
    Counter other;
    SaveData::allCashUpdate().add(&other, &Counter::hit);
    // Both subscriptions use the same operation, so only the object tells them apart: the next
    // write must reach other and leave cash at 2.
    SaveData::allCashUpdate().remove(&cash, &Counter::hit);
    data.setCoins(9);
    EXPECT_EQ(cash.calls, 2);
    EXPECT_EQ(other.calls, 1);
    // The counters are locals and the events hold their addresses, so they are taken off before
    // the test returns.
    SaveData::allCashUpdate().remove(&other, &Counter::hit);
    SaveData::allGemsUpdate().remove(&gems, &Counter::hit);
}

// A purchase writes its price and its item as one group: a label that refreshes on the event must see
// both written, and hear of it once.
TEST_F(Progress, ACurrencyWrittenInAGroupNotifiesOnceAfterTheWholeGroupIsWritten) {
    Counter cash, gems;
    SaveData::allCashUpdate().add(&cash, &Counter::hit);
    SaveData::allGemsUpdate().add(&gems, &Counter::hit);
    SaveData& data = SaveData::Instance();
    // Tells three outcomes apart: empty if the listener never ran, "no" if it ran before the item
    // was written, "Purchased" if it ran after the whole group.
    std::string ownedWhenHeard;
    SaveData::allCashUpdate().add(&ownedWhenHeard,
                                  [&] { ownedWhenHeard = prefs().getString("UnlockedPlayer3", "no"); });
    {
        // The group lasts as long as this object, and the notification comes when the outermost
        // one is destroyed.
        SaveData::Group purchase;
        data.setCoins(100);
        {
            // Ending an inner group must announce nothing, which the count of 0 after its closing
            // brace checks.
            SaveData::Group nested;
            data.setCoins(90);
        }
        EXPECT_EQ(cash.calls, 0) << "not before the outer group ends";
        EXPECT_EQ(data.Coins(), 90) << "reads see the group's writes at once";
        // Written after both coin writes on purpose: a notification sent at either of them would
        // find this key missing.
        prefs().setString("UnlockedPlayer3", "Purchased");
    }
    // Two coin writes, 100 and then 90, give a single call.
    EXPECT_EQ(cash.calls, 1);
    EXPECT_EQ(gems.calls, 0) << "only what the group wrote is announced";
    EXPECT_EQ(ownedWhenHeard, "Purchased");
    { SaveData::Group empty; }
    // A group in which no currency was written stays silent.
    EXPECT_EQ(cash.calls, 1);
    SaveData::allCashUpdate().remove(&cash, &Counter::hit);
    SaveData::allGemsUpdate().remove(&gems, &Counter::hit);
    // A lambda cannot be named again for removal, so the object passed to add is enough to find
    // its entry.
    SaveData::allCashUpdate().remove(&ownedWhenHeard);
}

TEST_F(Progress, CurrentLevelsSurviveASceneLoadButAreNeverStored) {
    addScene("LevelSelection", [](Scene&) { GameObject::create("levels"); });
    addScene("Gameplay", [](Scene&) { GameObject::create("road"); });
    loadNow("LevelSelection");
    SaveData& data = SaveData::Instance();
    data.CurrentLevel = 4;
    data.RacingTrakCurrentLevel = 2;
    data.CurrentLevelDesert = 7;
    data.CurrentLevelSnow = 1;

    // The request is followed by one frame before the active scene is checked.
    ASSERT_TRUE(rt().scenes().loadScene("Gameplay"));
    frames(1);
    ASSERT_EQ(activeScene(), "Gameplay");
    SaveData& after = SaveData::Instance();
    // The same object, not a copy refilled from the store, carries the levels across.
    EXPECT_EQ(&after, &data);
    EXPECT_EQ(after.CurrentLevel, 4);
    EXPECT_EQ(after.RacingTrakCurrentLevel, 2);
    EXPECT_EQ(after.CurrentLevelDesert, 7);
    EXPECT_EQ(after.CurrentLevelSnow, 1);
    // The fields' own names serve as the keys to look for.
    for (const char* key :
         {"CurrentLevel", "RacingTrakCurrentLevel", "CurrentLevelDesert", "CurrentLevelSnow"})
        EXPECT_FALSE(prefs().hasKey(key)) << key;
}

TEST(Catalogue, CompositeKeysJoinWordAndDecimalNumbersWithoutSeparator) {
    struct Case {
        std::string key;
        const char* expected;
    };
    // Numbers follow the word directly, so car 3 with colour 12 ends in 312, while playerColor and
    // the name-based keys put fixed text after the variable part.
    const Case cases[] = {
        {keys::compose("UnlockedPlayer", {3}), "UnlockedPlayer3"},
        {keys::unlockedPlayer(3), "UnlockedPlayer3"},
        {keys::allPlayers(0), "AllPlayers0"},
        {keys::levelId(10), "level_id10"},
        {keys::colorPurchased(3, 12), "colorPurchased312"},
        {keys::tyrePurchased(0, 4), "tyrePurchased04"},
        {keys::spoilerPurchased(6, 1), "spoilerPurchased61"},
        {keys::decalsPurchased(2, 10), "decalsPurchased210"},
        {keys::playerColor(2), "PlayerColor2playerStats"},
        {keys::playerTyres(4), "PlayerTyres4"},
        {keys::playerSpoilers(5), "PlayerSpoilers5"},
        {keys::playerDecals(6), "PlayerDecals6"},
        {keys::bodyColor("Truck01"), "Truck01_Color"},
        {keys::wheelRadius("Jeep"), "JeepwheelRadius"},
        {keys::springLength("Jeep"), "JeepspringLength"},
        {keys::springStrength("Jeep"), "JeepspringStrength"},
        {keys::wheelOfset("Jeep"), "JeepwheelOfset"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

TEST(Catalogue, ModeKeyValueRunsTheThirdModeAsFreeMode) {
    // Indexed by the id itself, so entry 0 is filler that the loop skips. Ids 2 and 3 both give 2,
    // and the rest map to themselves. The table needs an entry for each id up to kSnow.
    const int32_t expected[] = {0, 1, 2, 2, 4, 5, 6, 7};  // by ModeID 1..7
    for (int32_t id = modes::kMain; id <= modes::kSnow; ++id)
        EXPECT_EQ(modes::modeKeyValue(id), expected[id]) << "ModeID " << id;
}

}  // namespace
}  // namespace br
