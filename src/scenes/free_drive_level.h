#pragma once
// A drivable level for the gameplay and race scenes while their level controllers do not exist yet: the
// chosen vehicle at the "spawn" marker of a world (countryside; race track, desert or snow in the race
// scene) with boxes to knock over, its follow camera and engine
// sound, the on-screen controls of the chosen scheme, a HUD with the level and the speed, and a way back
// to the level selection. It pays nothing and opens nothing: no progress key is written here.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include "scenes/vehicle_content.h"

namespace br {

class CarController;
class EngineSound;
class GameObject;
class Text;
struct VehicleEntry;

/// The scene the level stands in: it picks the level index, the label, the music and the ground.
enum class FreeDriveScene { Gameplay, Racing };

/// The HUD caption of the level about to be played, from the chosen mode and that mode's level index,
/// e.g. "Level 3 - free drive".
std::string freeDriveLabel(FreeDriveScene scene);

/// The level's own behaviour: speed readout, engine sound, music, and the way back to the menus.
class FreeDriveLevel : public Component {
  public:
    /// The player's vehicle.
    Handle<CarController> car;
    Handle<EngineSound> engineSound;
    /// Shows the speed as "<km/h> km/h".
    Handle<Text> speedText;
    /// The loading screen back to the level selection.
    Handle<GameObject> LoadingBackModeSeletion;
    /// Plays the race music instead of the mission music.
    bool raceMusic = false;
    /// A mission level uses up a vehicle try bought with a rewarded video: the try lasts one level.
    bool usesUpTry = false;
    /// The engine sound follows the driven wheels' spin (revolutions per second x 1000), from idle up to
    /// this limit (rpm).
    float maxEngineRpm = 6000.0f;

    /// The pause panel: time stops and the sound pauses while it is open.
    Handle<GameObject> PausePanel;

    /// Opens the loading screen back to the level selection, with time running (the pause panel's
    /// Levels button).
    void MenuBtn();
    /// Opens the pause panel (the HUD's Menu button; Escape or Return toggle it).
    void PauseBtn();
    /// Closes the pause panel and lets time run again.
    void ResumeBtn();
    bool paused() const;

    void start() override;
    void update() override;

  private:
    void playMusic();
};

/// The scene of the build list that holds only the free-drive level.
inline constexpr std::string_view kFreeDriveScene = "FreeDrive";

/// The world the free-drive level opens instead of its own (empty: the scene's usual world); the
/// command line's --world sets it.
const std::string& freeDriveWorld();
void setFreeDriveWorld(std::string name);
/// The marker of that world the vehicle starts at instead of "spawn" (empty: the spawn); the command
/// line's --at sets it. A name the world lacks logs an error and starts at the spawn.
const std::string& freeDriveMarker();
void setFreeDriveMarker(std::string name);

/// Builds the level into the scene being built. Reads the chosen vehicle and mode from the progress
/// store; a vehicle index outside the list logs an error and the first vehicle is used.
void buildFreeDriveLevel(FreeDriveScene scene);

}  // namespace br
