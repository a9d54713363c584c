// Every flow that moves coins, gems or owned items, stopped after each of its writes to the save: after a
// restart the save shows the flow either not begun or whole, never half done (coins gone and no vehicle,
// a day marked paid and no coins).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/player_selection.h"
#include "garage/customization.h"
#include "garage/demo_wheels.h"
#include "garage/player_customization.h"
#include "missions/game_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/daily_reward.h"
#include "platform/store/sqlite_pref_store.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "race/game_manager_race.h"
#include "support/temp_dir.h"

namespace br {
namespace {

// The garage and selection stands both use this id, and the per-vehicle keys in flows() are built
// from it, so the flow and the snapshot look at the same vehicle.
constexpr int32_t kVehicle = 3;
// The seed and the reward's clock both use this instant, so the stored day stays exactly one
// behind the claimed day whenever the test runs.
constexpr std::int64_t kNoon = 1700049600;

// One case of the test. Both functions run in the child process, in the order seed, then run;
// whatever run does before it calls `armed` counts as setup and shows in the "before" snapshot
// too.
struct Flow {
    const char* name;
    /// The save before the flow (written before the stop is armed).
    std::function<void(PrefStore&)> seed;
    /// Builds what the flow needs and carries it out; `armed` is called once the stand stands.
    std::function<void(const std::function<void()>& armed)> run;
    /// The keys the flow changes: each must show all its flow's changes or none.
    std::vector<std::string> keys;
};

// The active ids chosen here must match the last digit of the purchase keys in flows(): tyres 1,
// spoiler 2, decal 1. The vehicle carries its ids before the Customization component is created.
Customization* garage() {
    GameObject* model = GameObject::create("Vehicle");
    auto* vehicle = model->addComponent<PlayerCustomization>();
    vehicle->playerID = kVehicle;
    vehicle->activeTyresID = 1;
    vehicle->activeSpoilerID = 2;
    vehicle->activeDecalsID = 1;
    return GameObject::create("Customization")->addComponent<Customization>();
}

// Entry 0 is a default one and entry 1 is the locked vehicle for sale; `current` points at the
// latter. The prices, 50 gems or 2000 coins, stay below the 500 gems and 100000 coins that the
// rich seed grants.
PlayerSelection* selection(bool gems) {
    auto* sel = GameObject::create("PlayerSelection")->addComponent<PlayerSelection>();
    PlayerAttributes free;
    PlayerAttributes priced;
    priced.playerID = kVehicle;
    priced.UnlockThroughCoins = !gems;
    priced.UnlockThroughGems = gems;
    priced.CoinsPrice = gems ? 50 : 2000;
    priced.Locked = true;
    sel->Players = {free, priced};
    sel->current = 1;
    return sel;
}

// Gives all four level lists three entries each, so the stand itself doesn't depend on the mode;
// the race flows choose theirs through the seeded "playMode".
gameManagerRace* raceManager() {
    auto* m = GameObject::create("gameManagerRace")->addComponent<gameManagerRace>();
    m->playableLevels = 3;
    for (auto* list : {&m->Levels, &m->LevelsJangle, &m->LevelsDesert, &m->LevelsSnow})
        for (int i = 0; i < 3; ++i)
            list->push_back({GameObject::create("L" + std::to_string(i)), false, 300});
    return m;
}

GameController* missionController() {
    auto* c = GameObject::create("GameController")->addComponent<GameController>();
    c->playableLevels = 3;
    for (int i = 0; i < 3; ++i) {
        Level_Data r;
        r.coinReward = 400;
        r.isRewardBase = true;
        c->levels.push_back(r);
    }
    return c;
}

// In each flow the stand is built first, then `armed` is called, then comes the one call under
// test. Work moved to the other side of `armed` changes which writes are tested.
std::vector<Flow> flows() {
    auto rich = [](PrefStore& s) {
        s.setInt("coins", 100000);
        s.setInt("gems", 500);
    };
    // Ids are joined without a separator: for vehicle 3, paint 2 gives "colorPurchased32" and
    // tyres 1 give "tyrePurchased31".
    const std::string v = std::to_string(kVehicle);
    return {
        {"a vehicle for coins",
         rich,
         [](const auto& armed) {
             PlayerSelection* sel = selection(false);
             armed();
             sel->buyPlayer();
         },
         {"coins", "gems", "UnlockedPlayer" + v}},
        {"a vehicle for gems",
         rich,
         [](const auto& armed) {
             PlayerSelection* sel = selection(true);
             armed();
             sel->buyPlayer();
         },
         {"coins", "gems", "UnlockedPlayer" + v}},
        {"a paint",
         rich,
         [](const auto& armed) {
             Customization* shop = garage();
             // The paint is picked before arming, so only the purchase is under test; the 2 is
             // also the end of the "colorPurchased" key.
             shop->updateColor(2);
             armed();
             shop->buyColor();
         },
         {"coins", "PlayerColor" + v + "playerStats", "colorPurchased" + v + "2"}},
        {"tyres",
         rich,
         [](const auto& armed) {
             Customization* shop = garage();
             armed();
             shop->buyTyres();
         },
         {"coins", "PlayerTyres" + v, "tyrePurchased" + v + "1"}},
        {"a spoiler",
         rich,
         [](const auto& armed) {
             Customization* shop = garage();
             armed();
             shop->buySpoiler();
         },
         {"coins", "PlayerSpoilers" + v, "spoilerPurchased" + v + "2"}},
        {"a decal",
         rich,
         [](const auto& armed) {
             Customization* shop = garage();
             armed();
             shop->buyDecals();
         },
         {"coins", "PlayerDecals" + v, "decalsPurchased" + v + "1"}},
        {"the daily reward",
         [](PrefStore& s) {
             s.setInt("coins", 7);
             // The last claim is set to the day before the clock's day, with a streak of 2, so the
             // claim comes on the following day.
             s.setInt(DailyReward::kDayKey, static_cast<int>(DailyReward::localDay(kNoon)) - 1);
             s.setInt(DailyReward::kStreakKey, 2);
         },
         [](const auto& armed) {
             auto* reward = GameObject::create("DailyReward")->addComponent<DailyReward>();
             reward->clock = [] { return kNoon; };
             armed();
             reward->Claim();
         },
         {"coins", DailyReward::kDayKey, DailyReward::kStreakKey}},
        {"the spin wheel's claim",
         [](PrefStore& s) { s.setInt("coins", 10); },
         [](const auto& armed) {
             GameObject* panel = GameObject::create("spinnerObj");
             auto* wheel = GameObject::create("prizeWheel", panel)->addComponent<SpinWheel>();
             // With a single prize in the list, the result doesn't depend on chance.
             wheel->prizes = {{"coin", "70", 70, 100.0f, 0, Color::white()}};
             wheel->spinDuration = 0.1f;
             auto* demo = panel->addComponent<DemoWHEELS>();
             demo->prizeWheel = wheel;
             demo->rewardDone();
             // 30 ticks of 1/60 s make 0.5 s, well past the 0.1 s spin, so the wheel has had its
             // time before the claim is armed.
             for (int i = 0; i < 30; ++i) Runtime::current().tick(1.0 / 60.0);
             armed();
             demo->claimBtn();
         },
         {"coins"}},
        {"a level's reward and its unlock",
         [](PrefStore& s) {
             s.setInt("coins", 5);
             s.setInt("Level", 1);
         },
         [](const auto& armed) {
             GameController* c = missionController();
             armed();
             c->levelCompleted();
         },
         {"coins", "Level"}},
        {"the doubled level reward",
         [](PrefStore& s) {
             s.setInt("coins", 5);
             s.setInt("Level", 1);
         },
         [](const auto& armed) {
             GameController* c = missionController();
             // The plain reward is paid before arming, so it is part of both snapshots and only
             // the doubling has to be all or nothing.
             c->levelCompleted();
             armed();
             c->doubleTheReward();
         },
         {"coins"}},
        {"a race's reward",
         [](PrefStore& s) { s.setInt("playMode", modes::kDesert); },
         [](const auto& armed) {
             gameManagerRace* m = raceManager();
             armed();
             m->LevelComplete();
         },
         {"coins"}},
        {"a race's Next",
         [](PrefStore& s) { s.setInt("playMode", modes::kDesert); },
         [](const auto& armed) {
             gameManagerRace* m = raceManager();
             // Completing the race is setup here; its own reward is covered by the flow above.
             m->LevelComplete();
             armed();
             m->NextBtn();
         },
         {"LevelDesert", "level_id1"}},
    };
}

using Snapshot = std::map<std::string, std::string>;

// Reads the save back from disk in the parent, once the child has ended. A key that isn't stored
// is left out of the map, so a missing key and a stored 0 compare as different.
Snapshot read(const std::string& path, const std::vector<std::string>& keys) {
    LogCapture quiet;
    auto store = SqlitePrefStore::open(path);
    Snapshot s;
    for (const std::string& k : keys) {
        auto type = store->typeOf(k);
        if (!type) continue;
        s[k] = *type == PrefType::String ? store->getString(k) : std::to_string(store->getInt(k));
    }
    return s;
}

std::string show(const Snapshot& s) {
    std::string out;
    for (const auto& [k, v] : s) out += k + "=" + v + " ";
    return out.empty() ? "(nothing)" : out;
}

/// Runs the flow in a child process stopped after `stopAfter` writes (0: stopped before the flow, -1:
/// never); returns its exit status.
int runChild(const Flow& flow, const std::string& dir, int stopAfter) {
    // Each run gets its own process because a stop ends the process on the spot; the parent lives
    // on to read what was left on disk.
    pid_t child = fork();
    if (child == 0) {
        Log::setStderr(false);
        RuntimeOptions o;
        o.dataDir = dir;
        Runtime rt(std::move(o));
        // Seeding comes before arming, so its writes are never the ones stopped at.
        flow.seed(rt.prefs());
        auto* store = dynamic_cast<SqlitePrefStore*>(&rt.prefs());
        if (!store) _exit(3);
        flow.run([&] {
            // Leaves with the stand built and the flow not begun, which gives the "before" state.
            // With -1 neither branch applies and the flow runs to its end.
            if (stopAfter == 0) _exit(SqlitePrefStore::kStoppedExitCode);
            if (stopAfter > 0) store->stopAfterWrites(stopAfter);
        });
        // _exit skips destructors, so the Runtime isn't shut down and the save holds only what had
        // been written by the time the flow returned.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives 128 plus its number, for example 139 for signal 11, so a
    // crash can't pass for a finished flow's 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(PayoutCrash, EveryFlowStoppedAfterAnyWriteIsSavedBeforeOrAfterItWhole) {
    for (const Flow& flow : flows()) {
        SCOPED_TRACE(flow.name);
        // Every run starts in an empty directory; a save left by an earlier run would otherwise
        // carry over into the next.
        const auto fresh = [] { return std::make_unique<test::TempDir>(); };
        auto dir = fresh();
        ASSERT_EQ(runChild(flow, dir->path(), 0), SqlitePrefStore::kStoppedExitCode);
        const Snapshot before = read(dir->file("prefs.db"), flow.keys);
        dir = fresh();
        ASSERT_EQ(runChild(flow, dir->path(), -1), 0);
        const Snapshot after = read(dir->file("prefs.db"), flow.keys);
        // If both snapshots were equal, the checks below couldn't tell a whole flow from one not
        // begun.
        ASSERT_NE(before, after) << "the flow changed nothing: " << show(before);

        int stops = 0;
        // Moves the stop one write later each time until the child finishes by itself. A flow of 2
        // writes stops at n = 1 and n = 2, finishes at n = 3 and leaves `stops` at 2.
        for (int n = 1; n < 50; ++n) {
            dir = fresh();
            const int status = runChild(flow, dir->path(), n);
            const Snapshot saved = read(dir->file("prefs.db"), flow.keys);
            if (status == 0) {
                EXPECT_EQ(saved, after);
                break;
            }
            ASSERT_EQ(status, SqlitePrefStore::kStoppedExitCode) << "after write " << n;
            ++stops;
            // The whole maps are compared, so a save with one key changed and another not matches
            // neither side.
            EXPECT_TRUE(saved == before || saved == after)
                << "stopped after write " << n << ": " << show(saved) << "\nbefore: " << show(before)
                << "\nafter: " << show(after);
        }
        EXPECT_GT(stops, 0) << "the flow made no write";
    }
}

}  // namespace
}  // namespace br
