#pragma once
// The level controller of the mission scene: places the chosen vehicle and the on-foot character, runs
// the countdown, ends the level (banner, one-second delay, result panel, time stopped), pays the reward,
// opens the next level, and carries the buttons of the level and the controller's half of the phone call.
//
// A level ends once: the first completion or failure report starts its sequence, and later reports of
// either kind (a failure during the completion delay, a second crash, the timer running out behind the
// banner) are ignored, so no level logs two results or shows two panels.

#include <cstdint>
#include <string>
#include <vector>

#include "missions/level_data.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace br {

class AudioSource;
class GameObject;
class Text;

class GameController : public Component {
  public:
    /// The registered controller of the loaded scene, or null.
    static GameController* instance();

    /// One vehicle per vehicle index; SaveData::finalPlayer picks the one that is driven.
    std::vector<Handle<GameObject>> players;
    /// Levels of a mode that can be played (each list holds at least this many records).
    int32_t playableLevels = 10;
    std::vector<Level_Data> levels;
    std::vector<Level_Data> levelsDesert;
    std::vector<Level_Data> levelsSnow;
    Game_Dialogues Game_Elements;
    Event<> LevelCompleteEvent, LevelFailedEvent, LevelStartEvent;

    bool isTimerEnabled = true;
    /// While true a timer tick does nothing.
    bool TimerPaused = false;
    /// Remaining time, seconds; counted down by GameTimer.
    float LevelTime = 120.0f;
    Handle<AudioSource> hornSound;
    Handle<GameObject> characterController;
    Handle<GameObject> carController;
    Handle<GameObject> enterTruckBtn;
    Handle<GameObject> fadeInOut;
    /// Start places of the on-foot character: the first for main-mode levels 0 to 5, the second after.
    Handle<GameObject> characterPoint1, characterPoint2;
    Handle<GameObject> characterPlayer;
    /// Switched off in free mode.
    std::vector<Handle<GameObject>> freeMode;
    /// The truck's running sound; may be absent.
    Handle<GameObject> truckSound;
    Handle<GameObject> freeModeStart;
    Handle<GameObject> OffRoad4x4;
    Handle<GameObject> FakeFailedPanel;
    Handle<GameObject> LoadingBAckMainMenu;
    Handle<GameObject> Levels;
    Handle<GameObject> PhoneCall;
    Handle<GameObject> ObjectivePanel;
    Handle<GameObject> touchControlsCanvas;
    Handle<Text> Mode2AllLevelsObjective;

    /// Index of the active level in its mode's list.
    int32_t levelID = 0;
    /// The vehicle being driven.
    Handle<GameObject> Activeplayer;

    void checkModeStats();
    void ActivePlayer();
    /// Copies the world position and rotation of `Position` to `Player`; skipped when either is missing.
    void SetPlayerPosition(GameObject* Player, GameObject* Position);
    void ActiveLevel();
    void ActiveLevelDesert();
    void ActiveLevelSnow();
    void activeLevelTask();
    void GameTimer();
    void levelFail();
    void checkLevelReward();
    void levelCompleted();
    void NextBtn();
    void restart();
    void mainMenu();
    void OKbtn();
    void gamePause();
    void resume();
    void doubleTheReward();
    void hornPlay();
    void hornStop();
    void reSpwanPlayerBtn();
    void reSpwanPlayerBtn1();
    void DeclineCall();
    void AccecpCall();

    /// The timer text last shown ("01:59").
    const std::string& timeText() const { return time_; }
    /// True once a completion or failure has started.
    bool levelEnded() const { return ended_ != End::None; }

    void awake() override;
    void start() override;

  private:
    enum class End { None, Completed, Failed };
    struct ModeLists {
        std::vector<Level_Data>* list = nullptr;
        int32_t* index = nullptr;
        int32_t (*counter)() = nullptr;
        void (*setCounter)(int32_t) = nullptr;
    };
    /// The list, index and counter of the current mode; an empty record for modes without progress.
    ModeLists modeLists();
    /// The current mode's record, or null when the index is outside its list.
    Level_Data* currentRecord();
    void activateFrom(std::vector<Level_Data>& list, int32_t index, bool objective);
    void fail();
    Routine failedDialogue();
    Routine completeDialogue();
    Routine resultDialogue(Handle<GameObject> banner, Handle<GameObject> panel, const char* event);
    Routine DelyCall();
    Routine DelyScene();
    Routine DelyCherter();

    int32_t minutes_ = 0, seconds_ = 0;
    std::string time_;
    End ended_ = End::None;
};

/// "mm:ss" of a remaining time as the level timer shows it: whole seconds truncated toward zero, each
/// part zero-padded to two digits at least (125 -> "02:05", -1 -> "00:-01").
std::string levelTimerText(float levelTime);

}  // namespace br
