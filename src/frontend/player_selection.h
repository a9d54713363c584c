#pragma once
// The vehicle selection screen: shows one vehicle of the list at a time on the stand with three stat
// bars, lets the player browse, buy the shown vehicle with coins or gems, unlock it through a rewarded
// video, try a locked coin vehicle once after a rewarded video, open the customization shop for an
// owned vehicle, and go on to the level selection with the shown vehicle as the chosen one.
// Ownership lives only in the preference store ("UnlockedPlayer" + playerID); a pending try lives under
// "AllPlayers" + position until the mission controller uses it up.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace br {

/// One entry of the vehicle list, set by the scene.
struct PlayerAttributes {
    /// Vehicle number in the ownership key.
    int32_t playerID = 0;
    /// The model shown on the stand while this entry is the shown one.
    Handle<GameObject> PlayerObject;
    /// Stats, 0 to 100; Health is shown on the handling bar.
    int32_t Speed = 0;
    int32_t Health = 0;
    int32_t Acceleration = 0;
    /// Not owned. Recomputed from the store on every refresh, except for the first entry.
    bool Locked = false;
    bool UnlockThroughGems = false;
    bool UnlockThroughWatchVideo = false;
    /// Bought with coins; also offers the one-time try. Takes precedence over the gem flag.
    bool UnlockThroughCoins = false;
    /// Price in coins, or in gems for a gem vehicle.
    int32_t CoinsPrice = 0;
    /// The name the screen shows.
    std::string name;
};

/// The screen's widgets, set by the scene.
struct Selection_Elements {
    /// Loading screen of the back button (leads to the main menu).
    Handle<GameObject> LoadingScreen;
    Handle<Image> Speed_Bar;
    Handle<Image> Handling_Bar;
    Handle<Image> Acceleration_Bar;
    Handle<Button> PlayBtn;
    Handle<GameObject> NextBtn;
    Handle<GameObject> PrevBtn;
    /// Buy with coins.
    Handle<Button> BuyButton;
    Handle<Button> buywithGems;
    Handle<Button> buywithWatchVideo;
    Handle<Text> playerPrice;
    /// The price badge.
    Handle<GameObject> priceObject;
    /// The icon of the price badge: a coin, a gem or, for the watch-video vehicle, a video.
    Handle<Image> priceIcon;
    /// The shown vehicle's name.
    Handle<Text> playerName;
    /// "FREE" for the free vehicle, "OWNED" for one bought; hidden while the vehicle is locked.
    Handle<Text> ownedTag;
    /// Opens the customization shop (used when ifCustomization is set).
    Handle<GameObject> customizedButton;
};

class PlayerSelection : public Component {
  public:
    /// The screen of the loaded scene (empty once it is destroyed).
    static Handle<PlayerSelection>& instance();

    Selection_Elements Selection_UI;
    /// The vehicle list, in the order the gameplay scenes list their vehicles.
    std::vector<PlayerAttributes> Players;
    /// Position of the shown vehicle in Players.
    int32_t current = 0;
    /// The camera of the stand and its home pose.
    Handle<GameObject> mainCamera;
    Handle<GameObject> cameraDefaultPosition;
    /// While set, the camera glides back to its home pose every frame.
    bool defaultPosition = false;
    /// The customization button is used.
    bool ifCustomization = false;
    /// Listeners that open the customization shop.
    Event<> onCustomization;
    /// Fired by the customization shop when it closes.
    Event<> backtoPlayerSelection;
    /// Template object a mission trigger spawns.
    Handle<GameObject> dustParticle;
    /// Not-enough-coins panel.
    Handle<GameObject> incfientbalancepanal;
    /// The vehicle panel, hidden while the not-enough-coins panel shows.
    Handle<GameObject> PlayersAll;
    /// Loading screen to the level selection.
    Handle<GameObject> LoadingGoLevelSeletion;
    /// The screen's root object, hidden when leaving.
    Handle<GameObject> AllPlayers;
    /// The try-with-a-video button.
    Handle<GameObject> WatchVideoForTry;

    /// Fraction of the remaining gap the bars close per frame at time scale 1.
    static constexpr float kBarRate = 0.3f;
    /// Fraction of the remaining way the camera glides per frame at time scale 1.
    static constexpr float kCameraRate = 0.5f;

    void awake() override;
    void start() override;
    /// Stat bars ease toward the shown vehicle's stats; the camera glides home while defaultPosition.
    void update() override;

    /// Refreshes the whole display for the vehicle at `current`.
    void GetPlayerInfo();
    /// Sets Locked of every entry after the first from its ownership key: locked unless "Purchased".
    void checkPlayerPurchasing();
    /// Browse; each also shows a pending try of the vehicle it arrives at. Nothing at the ends.
    void Previous();
    void Next();
    /// Buys the shown locked vehicle with coins (coin vehicles, also when the gem flag is set) or gems.
    /// Too few coins: hides the vehicle panel and shows the not-enough-coins panel; too few gems: nothing.
    void buyPlayer();
    /// Marks the shown vehicle owned (the reward of the watch-video unlock; shows no ad itself).
    void buyWithWatchVideo();
    /// Watch-video unlock button: asks the ad manager, when there is one, for a rewarded ad whose reward
    /// unlocks the vehicle shown now (buyWithWatchVideo while it is still shown), also after the screen
    /// has gone.
    void watchVideoUnlock();
    /// Try button: asks the ad manager, when there is one, for a rewarded ad whose reward grants the try
    /// of the vehicle shown now (TryPlayer1 while it is still shown).
    void WatchVideoTryPlayer();
    /// Reward of the try: stores a pending try for the shown position and shows it.
    void TryPlayer1();
    /// With a pending try at the shown position: hides the buy and try buttons and the price badge and
    /// shows the play button.
    void TryPlayer();
    /// Stores the shown position as the chosen vehicle and opens the loading screen to the level selection.
    void PlayLevel();
    /// Store the chosen vehicle and open the back loading screen (not bound in this game's scene).
    void PlayLevelSnow();
    void PlayLevelDesert();
    /// Hides the screen and opens the loading screen back to the main menu.
    void BackBtn();
    /// Customization button: click sound, then the onCustomization listeners.
    void cutmizationActive();
    /// Closes the not-enough-coins panel and shows the vehicle panel again.
    void closeInsufficientPanel();
    /// The click sound, when there is a sound manager.
    void playBtnSound();

  private:
    /// The shown entry, or null (with an error line) when `current` is outside the list.
    PlayerAttributes* shown(const char* caller);
    bool tryPending() const;
    void markOwned(PlayerAttributes& p);
    void chooseAndGoBack(const char* caller);
    /// Rewards of a video asked for at `position`, which need not be the shown one any more.
    void rewardUnlock(int32_t position);
    void rewardTry(int32_t position);
};

}  // namespace br
