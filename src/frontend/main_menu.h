#pragma once
// The main menu: restores the sound setting, opens the settings, reward and exit panels, pays coins for
// a rewarded video, applies the control scheme, opens the store page and starts the way into the game
// through the vehicle selection.

#include <array>
#include <string>

#include "frontend/scenes.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace br {

class Slider;

class MainMenu : public Component {
  public:
    /// Coins one finished rewarded video pays.
    static constexpr int kVideoReward = 100;

    /// Settings panel.
    Handle<GameObject> SettingDialogue;
    /// Exit confirmation panel.
    Handle<GameObject> ExitDialogue;
    /// A further panel of the scene, closed at start-up.
    Handle<GameObject> Shop;
    /// Loading screen that leads to the vehicle selection.
    Handle<GameObject> LoadingScreen;
    /// Markers of the control schemes (left-right buttons, tilt, steering wheel): element 0 shows while
    /// the scheme is not chosen, element 1 while it is.
    std::array<Handle<GameObject>, 2> control1;
    std::array<Handle<GameObject>, 2> control2;
    std::array<Handle<GameObject>, 2> control3;
    /// Shown while sound is on (it turns sound off).
    Handle<GameObject> soundOffBtn;
    /// Shown while sound is off (it turns sound on).
    Handle<GameObject> soundOnBtn;
    /// Reward panel shown at start-up.
    Handle<GameObject> ReawardPanel;
    /// Where the Play button leads; the loading screen carries the scene it loads.
    Scenes NextScene = Scenes::PlayerSelection;
    /// Store-page address that rateUs() puts before the application's package identifier.
    std::string rateUsPrefix;

    void start() override;
    /// Back key: on Android, while Escape is held, the exit panel is (re)opened every frame.
    void update() override;

    /// Activates the loading screen; click sound.
    void PlayBtn();
    /// Click sound; activates `dialogue` (null: nothing to open).
    void DialogueOpen(GameObject* dialogue);
    /// Click sound; quits the application.
    void Exit();
    /// Click sound; opens `link` with the platform's URL opener (http and https only).
    void openLink(const std::string& link);
    /// Opens this game's store page (rateUsPrefix + package identifier); no click sound.
    void rateUs();
    /// Asks the ad manager, if there is one, for a rewarded ad that pays rewardReturn.
    void watchVideo();
    /// Reward callback: adds kVideoReward to the stored "coins" directly (no currency notification).
    void rewardReturn();
    /// What rewardReturn does, for a reward that arrives after the menu is gone: it only needs the store.
    static void payVideoReward();
    /// Control schemes 1 (left-right buttons), 2 (tilt) and 3 (steering wheel).
    void setLeftRight();
    void setTilt();
    void setSteering();
    /// Listener volume 1, shows soundOffBtn, stores "on".
    void soundOn();
    /// Listener volume 0, shows soundOnBtn, stores "off".
    void soundOff();
    /// The button sound on the sound manager's effects source, when there is a sound manager.
    void playBtnSound();
    /// Closes the settings, exit, shop and loading panels.
    void InitializeUI();

  private:
    void setControl(int scheme);
    /// Shows the scheme's markers and applies it to the mobile controller, without storing it.
    void showControl(int scheme);

  public:
    /// The gamepad sliders of the settings panel; each change is stored and applied at once.
    Handle<Slider> steerSensitivitySlider;
    Handle<Slider> deadZoneSlider;
    void steerSensitivityChanged(float sensitivity);
    void deadZoneChanged(float share);
};

/// Applies the scheme stored under "control" (1, 2 or 3) to the mobile controller; false (and nothing
/// changed) when none was chosen yet or the value is not a scheme. Start-up calls it, so a choice
/// survives a restart.
bool applyStoredControlScheme();
/// Applies the stored gamepad settings ("steerSensitivity", "padDeadZone"); out-of-range values are
/// clamped when applied and left as stored.
void applyStoredPadSettings();

}  // namespace br
