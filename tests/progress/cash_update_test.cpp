// Coin and gem labels: which balance they show, which notification they follow, and the per-frame
// refresh that catches direct writes of "coins".
#include "progress/cash_update.h"

#include <gtest/gtest.h>

#include "progress/save_data.h"
#include "support/world.h"

namespace br {
namespace {

CashUpdate* addLabel(const char* name, bool cash, bool gems) {
    GameObject* g = GameObject::create(name);
    auto* text = g->addComponent<Text>();
    text->setText("-");
    auto* label = g->addComponent<CashUpdate>();
    label->CashText = text;
    label->GemsText = text;
    label->cash = cash;
    label->gems = gems;
    return label;
}

class CashLabels : public test::World {
  protected:
    CashLabels() {
        addScene("Shop", [](Scene&) {
            addLabel("CoinLabel", true, false);
            addLabel("CoinLabel2", true, false);
            addLabel("GemLabel", false, true);
            addLabel("BothLabel", true, true);
            addLabel("NoneLabel", false, false);
        });
        loadNow("Shop");
        frames(1);
    }
    SaveData& data() { return SaveData::Instance(); }
};

TEST_F(CashLabels, EachLabelFollowsItsOwnNotificationAtOnce) {
    EXPECT_EQ(textOf("CoinLabel"), "0");
    EXPECT_EQ(textOf("GemLabel"), "0");
    EXPECT_EQ(textOf("NoneLabel"), "-");
    // The two coin labels and the label with both flags are on the coin list only.
    EXPECT_EQ(SaveData::allCashUpdate().size(), 3u);
    EXPECT_EQ(SaveData::allGemsUpdate().size(), 1u);

    // No frame runs between write and read: only the notification can have updated the text.
    data().setGems(25);
    EXPECT_EQ(textOf("GemLabel"), "25");
    EXPECT_EQ(textOf("BothLabel"), "0");
    data().setCoins(-15);
    EXPECT_EQ(textOf("CoinLabel"), "-15");
    EXPECT_EQ(textOf("CoinLabel2"), "-15");
    EXPECT_EQ(textOf("BothLabel"), "-15");
    EXPECT_EQ(textOf("GemLabel"), "25");
    data().setCoins(1234567);
    EXPECT_EQ(textOf("CoinLabel"), "1234567");  // no digit grouping

    frames(3);
    EXPECT_EQ(textOf("BothLabel"), "1234567");
    EXPECT_EQ(textOf("NoneLabel"), "-");
}

TEST_F(CashLabels, DirectWriteOfCoinsShowsOnEveryCoinLabelOnTheNextFrame) {
    prefs().setInt("coins", 500);
    EXPECT_EQ(textOf("CoinLabel"), "0");  // nothing was raised
    frames(1);
    for (const char* name : {"CoinLabel", "CoinLabel2", "BothLabel"}) EXPECT_EQ(textOf(name), "500") << name;
    EXPECT_EQ(textOf("GemLabel"), "0");
}

TEST_F(CashLabels, LabelIsOnItsListExactlyWhileEnabled) {
    GameObject* coin = find("CoinLabel");
    coin->setActive(false);
    EXPECT_EQ(SaveData::allCashUpdate().size(), 2u);
    data().setCoins(8);
    EXPECT_EQ(textOf("CoinLabel"), "0");

    // Flags changed while disabled decide the list joined on the next enable.
    auto* label = coin->getComponent<CashUpdate>();
    label->cash = false;
    label->gems = true;
    coin->setActive(true);
    EXPECT_EQ(SaveData::allCashUpdate().size(), 2u);
    EXPECT_EQ(SaveData::allGemsUpdate().size(), 2u);
    // Changed while enabled: disabling still leaves the list it joined.
    label->gems = false;
    label->setEnabled(false);
    EXPECT_EQ(SaveData::allGemsUpdate().size(), 1u);

    ASSERT_TRUE(rt().scenes().loadScene("Shop"));
    frames(1);
    EXPECT_EQ(SaveData::allCashUpdate().size(), 3u);  // the old scene's labels left with it
    EXPECT_EQ(SaveData::allGemsUpdate().size(), 1u);
}

TEST_F(CashLabels, InstanceIsTheLastCreatedLabelAndDatabaseTheStore) {
    auto* last = find("NoneLabel")->getComponent<CashUpdate>();
    EXPECT_EQ(CashUpdate::instance().get(), last);
    EXPECT_EQ(last->database, &SaveData::Instance());
    destroy(find("NoneLabel"));
    frames(1);
    EXPECT_FALSE(CashUpdate::instance());
}

}  // namespace
}  // namespace br
