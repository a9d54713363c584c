#pragma once
// The progress store: a typed front for the progress values several screens share, over the
// preference store, plus the level indices the selection screens hand to the gameplay scenes.

#include <cstdint>

#include "platform/core/event.h"

namespace br {

class Runtime;

class SaveData {
  public:
    /// The one instance of the current runtime, created on first use and kept until the runtime ends
    /// (a fresh runtime, as in every test, starts with a fresh one). Owned by the runtime.
    static SaveData& Instance();

    /// Raised after every write of Coins (also when the value did not change).
    static Event<>& allCashUpdate();
    /// Raised after every write of Gems.
    static Event<>& allGemsUpdate();

    // Persisted values: every read goes to the store, every write reaches it at once. Any integer is
    // stored as given, negative balances included; callers check balances before they subtract.
    int32_t Coins() const;
    void setCoins(int32_t value);
    int32_t Gems() const;
    void setGems(int32_t value);
    /// Unlock counters of the main, race, desert and snow modes: levels 0 to value - 1 are open.
    int32_t Level() const;
    void setLevel(int32_t value);
    int32_t LevelRacing() const;
    void setLevelRacing(int32_t value);
    int32_t LevelDesert() const;
    void setLevelDesert(int32_t value);
    int32_t LevelSnow() const;
    void setLevelSnow(int32_t value);
    /// The chosen mode number (br::modes).
    int32_t ModeID() const;
    void setModeID(int32_t value);
    /// Index of the chosen vehicle into the gameplay scenes' vehicle lists.
    int32_t finalPlayer() const;
    void setFinalPlayer(int32_t value);

    // Memory only: 0-based index of the level about to be played, per mode. They start at 0 with the
    // instance and survive scene loads because the instance does.
    /// Main mode and the direct-start modes 2, 3 and 4.
    int32_t CurrentLevel = 0;
    int32_t RacingTrakCurrentLevel = 0;
    int32_t CurrentLevelDesert = 0;
    int32_t CurrentLevelSnow = 0;

    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;

    /// Writes that belong together (a purchase's price and what it buys, a reward and its unlock): while
    /// a Group lives they reach the save in one transaction (all or none survives a crash), and the
    /// currency events of Coins and Gems written in it are raised once each, after the group is written.
    class Group {
      public:
        Group();
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
    };

  private:
    friend class Runtime;  // creates the per-runtime instance
    SaveData() = default;

    Event<> allCashUpdate_;
    Event<> allGemsUpdate_;
    int groups_ = 0;
    bool cashChanged_ = false;
    bool gemsChanged_ = false;
};

}  // namespace br
