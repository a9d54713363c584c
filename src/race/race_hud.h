#pragma once
// What the player sees and hears of a race: the countdown, position ("2/4"), lap, checkpoint, time and
// speed on the HUD; the race's sounds through the scene's SoundManagers; the race end handed to the
// level controller; and the volume slider, which stores the master volume.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class CarController;
class GameObject;
class RaceManager;
class Slider;
class Text;

class RaceHud : public Component {
  public:
    Handle<RaceManager> race;
    /// The player's vehicle (its speed is shown).
    Handle<CarController> playerCar;
    Handle<Text> countdownText, positionText, lapText, checkpointText, timeText, speedText;
    /// The line of the lost-race panel: "You finished 3rd of 4".
    Handle<Text> failedText;
    /// Shown for `goSeconds` after the start, with "GO!" in the countdown text.
    float goSeconds = 1.0f;

    /// Listens to the race manager's events; called once by the scene after `race` is set.
    void bindRace();

    /// The volume slider moved: stores the value (0..1) under "MasterVolume" and applies it.
    void VolumeChanged(float value);

    /// "2nd", "3rd", "11th": how the result panel names a place.
    static std::string ordinal(int place);
    /// Seconds as "m:ss.t".
    static std::string clock(float seconds);

    void start() override;
    void update() override;

  private:
    void countdownStarted();
    void countdownTick(int secondsLeft);
    void raceStarted();
    void checkpointPassed(int racer, int checkpoint);
    void speedTrap(int racer, float kmh);
    void raceEnded();
    bool isPlayer(int racer) const;
    int racerCount() const;

    double startedAt_ = -1.0;
};

}  // namespace br
