#pragma once
// The one catalogue of what the game keeps in the preference store: every key with its type and the
// value a reader gets when it is absent, the values with a fixed meaning, and the mode numbers.
// Composite keys ("UnlockedPlayer" + vehicle number) are built only by the functions below, so no key
// text is spelled anywhere else. Key names are case-sensitive and must never change: they are the save
// format of every installed game.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace br {

/// A fixed key, the type it holds and the value a reader gets while it is absent.
template <class T>
struct PrefKey {
    std::string_view name;
    T fallback;
};
using IntPref = PrefKey<int32_t>;
using FloatPref = PrefKey<float>;
using TextPref = PrefKey<std::string_view>;

namespace keys {

// Progress and currencies (typed front: SaveData).
inline constexpr IntPref coins{"coins", 0};
inline constexpr IntPref gems{"gems", 0};
/// Unlock counters: levels 0 to value - 1 of the mode are open.
inline constexpr IntPref level{"Level", 1};
inline constexpr IntPref levelRacing{"LevelRacing", 1};
inline constexpr IntPref levelDesert{"LevelDesert", 1};
inline constexpr IntPref levelSnow{"LevelSnow", 1};
/// The chosen mode number (SaveData::ModeID).
inline constexpr IntPref playMode{"playMode", 1};
/// Index of the chosen vehicle (SaveData::finalPlayer).
inline constexpr IntPref selectedPlayer{"selectedPlayer", 0};

// Modes.
/// The mode as the mission controller reads it; see modeKeyValue().
inline constexpr IntPref mode{"Mode", 0};
inline constexpr IntPref unlockMode3{"UnlockMode3", 0};
inline constexpr IntPref unlockMode4{"UnlockMode4", 0};

// Settings.
/// "on" or "off".
inline constexpr TextPref sound{"sound", "on"};
/// 1 left-right buttons, 2 tilt, 3 steering wheel; 0 before the first choice.
inline constexpr IntPref control{"control", 0};
/// Gamepad settings of the settings panel: steering sensitivity (0.5..2) and stick dead zone (0..0.5).
inline constexpr FloatPref steerSensitivity{"steerSensitivity", 1.0f};
inline constexpr FloatPref padDeadZone{"padDeadZone", 0.2f};
/// "Low", "Medium" or "High"; a settings panel stores "High" when it finds the key absent.
inline constexpr TextPref qualityLevel{"QualityLevel", "High"};
/// Listener volume of the race scene (written only by the racing kit's own menu).
inline constexpr FloatPref masterVolume{"MasterVolume", 1.0f};
/// Index of the active gameplay camera.
inline constexpr IntPref cam{"CAM", 0};
/// The minimap: 0 turns with the player (its heading up), 1 keeps north up. Tapping the map switches.
inline constexpr IntPref miniMapNorthUp{"MiniMapNorthUp", 0};

// Garage camera. The angles have no fixed default: the camera passes its configured angles.
inline constexpr std::string_view orbitX = "XAIX";
inline constexpr std::string_view orbitY = "YAIX";
inline constexpr FloatPref orbitDistance{"DISTANCE", 0.0f};

// Missions and rewards.
/// 1: the player declined the level's phone call.
inline constexpr IntPref phoneCall{"PhoneCall", 0};
/// The main menu shows its reward panel unless this is 1.
inline constexpr IntPref rewardPanel{"RewardPanel", 0};

// Values with a fixed meaning.
/// Ownership and unlock flags ("UnlockMode3", the garage purchase keys); anything else means "not".
inline constexpr int32_t kOwned = 2;
/// "AllPlayers" + position: a rewarded video granted one try of that vehicle.
inline constexpr int32_t kTryGranted = 1;
/// "UnlockedPlayer" + playerID: the vehicle is owned (exact, case-sensitive).
inline constexpr std::string_view kPurchased = "Purchased";
inline constexpr std::string_view kSoundOn = "on";
inline constexpr std::string_view kSoundOff = "off";
inline constexpr int32_t kControlButtons = 1;
inline constexpr int32_t kControlTilt = 2;
inline constexpr int32_t kControlSteeringWheel = 3;
inline constexpr std::string_view kQualityLow = "Low";
inline constexpr std::string_view kQualityMedium = "Medium";
inline constexpr std::string_view kQualityHigh = "High";
inline constexpr int32_t kPhoneCallDeclined = 1;
inline constexpr int32_t kRewardPanelHidden = 1;
/// Written under levelId(index) when the race scene moves on to that level.
inline constexpr int32_t kLevelReached = 2;

/// `word` followed by each number in decimal, without separator: compose("colorPurchased", {3, 1}) is
/// "colorPurchased31". Every composite key is built through this.
std::string compose(std::string_view word, std::initializer_list<int32_t> numbers);

// Composite keys; integers default to 0 and texts to empty unless noted.
std::string levelId(int32_t levelIndex);
/// Text kPurchased when owned.
std::string unlockedPlayer(int32_t playerID);
/// Uses the position on the selection screen, not the playerID.
std::string allPlayers(int32_t position);
std::string colorPurchased(int32_t playerID, int32_t colorIndex);
std::string tyrePurchased(int32_t playerID, int32_t tyreIndex);
std::string spoilerPurchased(int32_t playerID, int32_t spoilerIndex);
std::string decalsPurchased(int32_t playerID, int32_t decalIndex);
/// "PlayerColor" + playerID + "playerStats".
std::string playerColor(int32_t playerID);
std::string playerTyres(int32_t playerID);
/// Absent: no spoiler fitted.
std::string playerSpoilers(int32_t playerID);
/// Absent: no decal applied.
std::string playerDecals(int32_t playerID);
/// Colour index of the body-colour component on the object `objectName`; absent: its default colour.
std::string bodyColor(std::string_view objectName);
/// Tuning sliders (0 to 1) of the vehicle whose tuning key is `prefix`; absent: its tuning defaults.
std::string wheelRadius(std::string_view prefix);
std::string springLength(std::string_view prefix);
std::string springStrength(std::string_view prefix);
std::string wheelOfset(std::string_view prefix);

}  // namespace keys

/// Mode numbers (SaveData::ModeID, key "playMode").
namespace modes {
inline constexpr int32_t kMain = 1;
inline constexpr int32_t kFree = 2;
inline constexpr int32_t kThird = 3;
inline constexpr int32_t kFourth = 4;
inline constexpr int32_t kRace = 5;
inline constexpr int32_t kDesert = 6;
inline constexpr int32_t kSnow = 7;

/// The value stored under "Mode" when a mode is entered: the third mode runs as free mode.
constexpr int32_t modeKeyValue(int32_t modeId) { return modeId == kThird ? kFree : modeId; }
}  // namespace modes

}  // namespace br
