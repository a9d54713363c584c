/*
 * Connects the main menu's buttons and sliders to the preference store and the global audio, time
 * and input settings. start() reads the stored choices and applies them to both the settings and
 * the widgets; the handlers later apply each change and write it back. The reward payment is
 * static and the two applyStored functions are free functions, so they work without a menu object.
 */
#include "frontend/main_menu.h"

#include <climits>

#include "ads/ads_handler.h"
#include "ads/rewarded_ask.h"
#include "audio/sound_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/services/analytics.h"
#include "platform/services/application.h"
#include "platform/ui/gamepad.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/mobile_controller_setting.h"
#include "progress/prefs.h"

namespace br {
namespace {

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->setActive(active);
}

// Element 0 shows while the scheme is not chosen, element 1 while it is.
void showMarkers(const std::array<Handle<GameObject>, 2>& markers, bool chosen) {
    setActive(markers[0], !chosen);
    setActive(markers[1], chosen);
}

}  // namespace

void MainMenu::start() {
    // Any stored value other than the hidden one shows the panel. InitializeUI() below does not
    // touch this panel, so it stays open.
    if (prefs::get(keys::rewardPanel) != keys::kRewardPanelHidden) setActive(ReawardPanel, true);
    Time::setTimeScale(1.0f);
    InitializeUI();
    // The scheme chosen in an earlier run: shown by its marker and applied (0, never chosen, keeps the
    // package default and shows no marker).
    if (const int32_t scheme = prefs::get(keys::control);
        scheme >= keys::kControlButtons && scheme <= keys::kControlSteeringWheel)
        showControl(scheme);
    // Has to come before the two sliders are filled: they show what Gamepad holds after clamping,
    // not the raw stored numbers.
    applyStoredPadSettings();
    // Setting the value without a notification keeps the change handler from writing the clamped
    // number over the stored one.
    if (Slider* s = steerSensitivitySlider.get()) s->setValueWithoutNotify(Gamepad::steerSensitivity());
    if (Slider* s = deadZoneSlider.get()) s->setValueWithoutNotify(Gamepad::deadZone());
    // Absent reads as "on"; any other text leaves the volume as it is.
    const std::string sound = prefs::get(keys::sound);
    // Both branches also write the setting back, so a first run stores "on" explicitly.
    if (sound == keys::kSoundOn)
        soundOn();
    else if (sound == keys::kSoundOff)
        soundOff();
    if (SoundManager* sm = SoundManager::instance()) sm->playMainMenuSound();
    Analytics::logEvent("MainMenu");
}

void MainMenu::update() {
    if (Application::platform() == RuntimePlatform::Android && Input::getKey(KeyCode::Escape))
        setActive(ExitDialogue, true);
}

void MainMenu::PlayBtn() {
    setActive(LoadingScreen, true);
    playBtnSound();
}

void MainMenu::DialogueOpen(GameObject* dialogue) {
    playBtnSound();
    if (dialogue) dialogue->setActive(true);
}

void MainMenu::Exit() {
    playBtnSound();
    Application::quit();
}

void MainMenu::openLink(const std::string& link) {
    playBtnSound();
    Application::openURL(link);
}

// No separator is added, so rateUsPrefix has to end exactly where the package identifier begins.
void MainMenu::rateUs() { Application::openURL(rateUsPrefix + Application::identifier()); }

void MainMenu::watchVideo() {
    // The player earned the coins once the video ends, even if the menu has been left meanwhile.
    if (AdsHandler* ads = findAdsHandler()) askForRewardedAd(*ads, [] { payVideoReward(); });
}

void MainMenu::rewardReturn() { payVideoReward(); }

void MainMenu::payVideoReward() {
    // The reward callback may run after the runtime has ended, and then there is no store to pay
    // into.
    if (!Runtime::currentOrNull()) return;
    // With a reward of 100 the limit is 2147483547: a balance of 250 becomes 350, while 2147483600
    // becomes 2147483647. Subtracting from the maximum keeps the test itself from overflowing.
    const int32_t coins = prefs::get(keys::coins);
    // A balance near the top would wrap to a large negative one; it stops at the largest value instead.
    prefs::set(keys::coins, coins > INT32_MAX - kVideoReward ? INT32_MAX : coins + kVideoReward);
}

void MainMenu::setLeftRight() { setControl(keys::kControlButtons); }
void MainMenu::setTilt() { setControl(keys::kControlTilt); }
void MainMenu::setSteering() { setControl(keys::kControlSteeringWheel); }

// The path for a new choice. start() calls showControl() directly, because its value is already
// stored and no button was pressed.
void MainMenu::setControl(int scheme) {
    playBtnSound();
    prefs::set(keys::control, scheme);
    showControl(scheme);
}

// For scheme 2, control2 shows element 1 while control1 and control3 show element 0. Whatever is
// neither buttons nor tilt ends up as the steering wheel, so callers must pass a valid scheme:
// start() checks the range and the buttons pass constants.
void MainMenu::showControl(int scheme) {
    showMarkers(control1, scheme == keys::kControlButtons);
    showMarkers(control2, scheme == keys::kControlTilt);
    showMarkers(control3, scheme == keys::kControlSteeringWheel);
    MobileControllerSetting::set(scheme == keys::kControlButtons ? MobileController::TouchScreen
                                 : scheme == keys::kControlTilt  ? MobileController::Gyro
                                                                 : MobileController::SteeringWheel);
}

void MainMenu::steerSensitivityChanged(float sensitivity) {
    Gamepad::setSteerSensitivity(sensitivity);
    // Reads the value back from Gamepad, so the store receives the number in effect rather than
    // the raw slider position.
    prefs::set(keys::steerSensitivity, Gamepad::steerSensitivity());
}

void MainMenu::deadZoneChanged(float share) {
    Gamepad::setDeadZone(share);
    prefs::set(keys::padDeadZone, Gamepad::deadZone());
}

void applyStoredPadSettings() {
    Gamepad::setSteerSensitivity(prefs::get(keys::steerSensitivity));
    Gamepad::setDeadZone(prefs::get(keys::padDeadZone));
}

// Touches no menu widgets. It repeats the scheme mapping of showControl(), so a new scheme has to
// be added in both places and to the range checks.
bool applyStoredControlScheme() {
    const int32_t scheme = prefs::get(keys::control);
    if (scheme < keys::kControlButtons || scheme > keys::kControlSteeringWheel) return false;
    MobileControllerSetting::set(scheme == keys::kControlButtons ? MobileController::TouchScreen
                                 : scheme == keys::kControlTilt  ? MobileController::Gyro
                                                                 : MobileController::SteeringWheel);
    return true;
}

void MainMenu::soundOn() {
    AudioListener::setVolume(1.0f);
    setActive(soundOffBtn, true);
    setActive(soundOnBtn, false);
    prefs::set(keys::sound, keys::kSoundOn);
}

void MainMenu::soundOff() {
    // Only the listener's volume drops; no source is stopped here, so soundOn() has nothing to
    // restart.
    AudioListener::setVolume(0.0f);
    setActive(soundOffBtn, false);
    setActive(soundOnBtn, true);
    prefs::set(keys::sound, keys::kSoundOff);
}

void MainMenu::playBtnSound() { SoundManager::playButtonClick(); }

void MainMenu::InitializeUI() {
    setActive(SettingDialogue, false);
    setActive(ExitDialogue, false);
    setActive(Shop, false);
    setActive(LoadingScreen, false);
}

}  // namespace br
