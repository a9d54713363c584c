#pragma once
// The mode and level selection: the mode panel first; a mode opens its level panel or starts its first
// level at once. Level buttons are ordered by their object names ("1", "2", ...) and open with the
// mode's unlock counter. Choosing a level stores the mode and the level index and opens the loading
// screen into the gameplay scene.

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/scenes.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace br {

class SaveData;

class LevelSelection : public Component {
  public:
    /// The screen registered when it was created, or null.
    static LevelSelection* instance();

    /// True: levels open with progress (lock icons); false: every level up to PlayableLevels is open.
    bool Locked = false;
    /// Levels of each panel that can be played at all.
    int32_t PlayableLevels = 6;
    /// Loading screens to the mission gameplay scene, back to the vehicle selection, to the race scene.
    Handle<GameObject> LoadingScreen;
    Handle<GameObject> LoadingScreenPlayerSeletion;
    Handle<GameObject> LoadingScreenTrak;
    /// Button containers of the main, race, desert and snow level panels.
    Handle<GameObject> LevelsPanel;
    Handle<GameObject> LevelsPanelRaceing;
    Handle<GameObject> LevelsPanelDesert;
    Handle<GameObject> LevelsPanelSnow;
    /// The mode panel.
    Handle<GameObject> ModeSelection;
    /// The main, race, desert and snow level panels.
    Handle<GameObject> LevelSelections;
    Handle<GameObject> LevelSelectionRacing;
    Handle<GameObject> LevelSelectionDesert;
    Handle<GameObject> LevelSelectionSnow;
    /// Lock overlays of the buttons of modes 3 and 4.
    Handle<GameObject> mode3Locked;
    Handle<GameObject> mode4locked;
    /// Level buttons of each panel in level order; filled when the scene starts.
    std::vector<Handle<Button>> LevelButtons;
    std::vector<Handle<Button>> LevelButtonsRaceing;
    std::vector<Handle<Button>> LevelButtonsDesert;
    std::vector<Handle<Button>> LevelButtonsSnow;
    /// Scene identifiers of the way back and on; the loading screens carry the scenes they load.
    Scenes PreviousScene = Scenes::PlayerSelection;
    Scenes NextScene = Scenes::Gameplay;

    /// Registers this screen in instance().
    void awake() override;
    /// Time scale 1, listener un-paused, caches and opens the level buttons, shows the mode locks,
    /// clears "PhoneCall" and logs "LevelSeletion".
    void start() override;

    /// Stores `modeID` as ModeID, then enters the mode (1 to 7; 3 and 4 only once unlocked); click sound.
    void playMode(int32_t modeID);
    /// Main-mode level: CurrentLevel := level; opens LoadingScreen.
    void PlayLevel(int32_t level);
    /// Race level: opens LoadingScreenTrak; RacingTrakCurrentLevel := level.
    void PlayLevelRacing(int32_t level);
    /// Desert level: CurrentLevelDesert := level (the scene wires the way on).
    void PlayLevelDesert(int32_t level);
    /// Snow level: CurrentLevelSnow := level (the scene wires the way on).
    void PlayLevelSnow(int32_t level);
    /// Opens the loading screen back to the vehicle selection.
    void BackBtn();
    /// 3 or 4: removes that mode's lock overlay and stores it unlocked; other values do nothing.
    void unlockMode(int32_t modeNumber);
    /// Shows the lock overlay of each of modes 3 and 4 that is not unlocked.
    void checkMode();
    /// The button sound, when there is a sound manager.
    void playSound();
    /// Shows the mode panel alone and opens or locks the level buttons of every panel.
    void LevelsInit();

  private:
    struct Panel {
        Handle<GameObject>* container;
        std::vector<Handle<Button>>* buttons;
        int32_t (SaveData::*counter)() const;
        void (LevelSelection::*play)(int32_t);
    };
    std::array<Panel, 4> panels();
    void cacheButtons(const Panel& panel);
    void enterDirect(int32_t modeValue);
    void enterPanel(const Handle<GameObject>& levelPanel, int32_t modeValue);
};

}  // namespace br
