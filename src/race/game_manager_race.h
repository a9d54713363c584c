#pragma once
// The level controller of the race scene: it activates the level of the chosen mode and its environment,
// finds the player's vehicle, pays the level's reward, opens the result panels and moves on to the next
// level with its unlock. The races themselves are run by the racing kit (src/platform/racing).
//
//   ModeID  activation          environment      level list     index field             counter
//   1       ActiveLevelMud      JangleLevel      LevelsJangle   CurrentLevel            Level
//   5       ActiveLevelRacing   RaceLevelObject  Levels         RacingTrakCurrentLevel  LevelRacing
//   6       ActiveLevelDesert   DesertLevel      LevelsDesert   CurrentLevelDesert      LevelDesert
//   7       ActiveLevelSnow     SnowLevel        LevelsSnow     CurrentLevelSnow        LevelSnow
//
// A level ends through the kit (LevelCongrationPanal, bound to its race end: won on rank 1) or through
// LevelComplete (the opponent counter of a level). Result panels leave time running.

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class GameObject;

/// One race level as the scene sets it up.
struct RaceLevel_Data {
    /// The level's content; only the played level's stays, the others are destroyed.
    Handle<GameObject> LevelObject;
    /// Kept for the scene's data; the reward is paid whatever it says.
    bool isRewardBase = false;
    /// Coins paid when the level is won.
    int32_t coinReward = 0;
};

class gameManagerRace : public Component {
  public:
    /// The controller registered when its scene started, or null.
    static gameManagerRace* instance();

    // Set by the scene.
    std::vector<RaceLevel_Data> Levels, LevelsJangle, LevelsSnow, LevelsDesert;
    Handle<GameObject> RaceLevelObject, JangleLevel, DesertLevel, SnowLevel;
    /// Loading screens back to the mode selection and into this scene again.
    Handle<GameObject> LoadingBackModeSeletion, LoadingBackGamePlay;
    /// Levels of the mode that can be played.
    int32_t playableLevels = 6;
    Handle<GameObject> CompletePanal, FailedPanal, CompleteText;

    /// The player's vehicle, found 2 s after the start.
    Handle<GameObject> Player;
    /// The index of the next level as NextBtn set it.
    int32_t LevelValue = 0;
    /// Position of the active level in its mode's list.
    int32_t index = 0;

    /// Each activates its mode's current level and environment when ModeID is its mode; every one sets
    /// the time scale to 1 and unpauses the listener.
    void ActiveLevelMud();
    void ActiveLevelRacing();
    void ActiveLevelDesert();
    void ActiveLevelSnow();
    /// Player := the kit's player-control object (ModeID 5) or the player's car controller object (tag
    /// "Player1"; ModeIDs 1, 6, 7).
    void FindingPlayer();
    /// The level is won: pays its reward (once per level) and opens the completion panel.
    void LevelComplete();
    /// The kit's race ended: won (rank 1 on Player) or lost panel, the player's vehicle hidden, the
    /// race music muted. Does nothing before the player is found.
    void LevelCongrationPanal();
    /// Result panels: the next level (when this one was won and another is open to move to), else the
    /// same one again, through LoadingBackGamePlay.
    void NextBtn();
    /// Raises the mode's unlock counter when the new index is the first level not yet open.
    void RacelevelCompleted();
    /// Back to the mode selection.
    void BackLevelSelection();

    /// Seeds the random choice of NextBtn once every level is open (reproducible runs).
    void seedRandom(uint32_t seed) { rng_.seed(seed); }
    /// A win was reported in this scene.
    bool won() const { return won_; }

    void start() override;

  private:
    struct ModeSlot;
    const ModeSlot* modeSlot(int32_t mode);
    void activate(int32_t mode, bool announceEach);
    void payReward();
    void advance(int32_t& levelIndex);
    Routine deley();

    bool paid_ = false;
    bool won_ = false;
    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace br
