#pragma once
// The plain records of a mission level and of its result and timer widgets, filled by the scene.

#include <cstdint>
#include <string>

#include "platform/core/object.h"

namespace br {

class GameObject;
class Text;

/// One level of a mode's list.
struct Level_Data {
    /// The level's content; in the main mode it carries the conversation after the call.
    Handle<GameObject> LevelObject;
    /// The level's task (pick-up and destination); activated when driving starts.
    Handle<GameObject> levelTask;
    std::string Objective;
    /// Pose of the vehicle at level start.
    Handle<GameObject> SpawnPoint;
    /// Whether the level pays a coin reward at all.
    bool isRewardBase = true;
    /// Coins paid on completion; doubled in this record by the double-reward button.
    int32_t coinReward = 0;
};

/// The level's result, pause and timer widgets.
struct Game_Dialogues {
    Handle<GameObject> levelCompleteText;
    Handle<GameObject> LevelComplete;
    Handle<GameObject> levelFailedText;
    Handle<GameObject> LevelFailed;
    Handle<Text> levelCompleteReward;
    Handle<GameObject> gameCompleteRewardCoinsObj;
    Handle<GameObject> doubleRewardBtn;
    Handle<GameObject> PauseMenu;
    /// Loads the gameplay scene again (next and restart).
    Handle<GameObject> LoadingScreen;
    Handle<GameObject> Timer;
    Handle<Text> Timer_txt;
};

}  // namespace br
