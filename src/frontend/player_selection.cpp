/*
 * Runs the vehicle screen around one index, current. GetPlayerInfo() rebuilds the display from the
 * shown entry and the stored ownership, and TryPlayer() then lays a pending try over it, so the
 * two are called in that order. Purchases and video rewards write the ownership key first and
 * refresh afterwards. Rewards can arrive late, so they carry the position they were asked for.
 * update() only moves the stat bars and the camera.
 */
#include "frontend/player_selection.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "ads/ads_handler.h"
#include "ads/rewarded_ask.h"
#include "audio/sound_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/services/analytics.h"
#include "progress/keys.h"
#include "progress/save_data.h"

namespace br {
namespace {

// Keeps the instance handle with the current runtime instead of in a process-wide static.
struct PlayerSelectionSlot {
    Handle<PlayerSelection> instance;
};

// Switches a game object directly and a widget through the object it sits on; empty handles are
// skipped. The compile-time branch means T needs only the call it uses.
template <class T>
void show(const Handle<T>& h, bool on) {
    if (T* t = h.get()) {
        if constexpr (std::is_same_v<T, GameObject>)
            t->setActive(on);
        else
            t->gameObject()->setActive(on);
    }
}

void easeBar(const Handle<Image>& bar, int32_t stat, float factor) {
    if (Image* img = bar.get()) {
        const float target = static_cast<float>(stat) / 100.0f;
        img->setFillAmount(img->fillAmount() + (target - img->fillAmount()) * factor);
    }
}

PrefStore& store() { return Runtime::current().prefs(); }

}  // namespace

Handle<PlayerSelection>& PlayerSelection::instance() {
    return Runtime::current().local<PlayerSelectionSlot>().instance;
}

void PlayerSelection::awake() {
    // Registered this early too, so components that start before this one can already reach it.
    instance() = this;
}

void PlayerSelection::start() {
    instance() = this;
    // An empty list is let through here; shown() then reports it and GetPlayerInfo() does nothing.
    if (!Players.empty() && (current < 0 || current >= static_cast<int32_t>(Players.size()))) {
        Log::error("PlayerSelection: the first shown position " + std::to_string(current) +
                   " is outside the vehicle list; showing position 0");
        current = 0;
    }
    // update() multiplies its steps by the time scale, so at a scale of 0 the bars and the camera
    // would stand still.
    Time::setTimeScale(1.0f);
    AudioListener::setPaused(false);
    GetPlayerInfo();
    // After the refresh, so that a pending try of the vehicle shown first is visible at once.
    TryPlayer();
    Analytics::logEvent("PlayrSeletion");
}

void PlayerSelection::update() {
    const float scale = Time::timeScale();
    // Checked here instead of through shown(), which would log an error on each frame with an
    // empty list.
    if (current >= 0 && current < static_cast<int32_t>(Players.size())) {
        const PlayerAttributes& p = Players[static_cast<size_t>(current)];
        // Scale 1 gives 0.3. A scale of 5 would give 1.5 and throw the bars past their targets;
        // clamped to 1, they land exactly on them.
        const float factor = std::clamp(scale * kBarRate, 0.0f, 1.0f);
        easeBar(Selection_UI.Speed_Bar, p.Speed, factor);
        easeBar(Selection_UI.Handling_Bar, p.Health, factor);
        easeBar(Selection_UI.Acceleration_Bar, p.Acceleration, factor);
    }
    if (defaultPosition) {
        GameObject* cam = mainCamera.get();
        GameObject* home = cameraDefaultPosition.get();
        if (cam && home) {
            // At scale 1 this is 0.5, so the distance halves per frame. Position and rotation use
            // the same share and settle together.
            const float t = std::clamp(scale * kCameraRate, 0.0f, 1.0f);
            Transform& c = cam->transform();
            const Transform& h = home->transform();
            c.setPosition(c.position() + (h.position() - c.position()) * t);
            c.setRotation(glm::slerp(c.rotation(), h.rotation(), t));
        }
    }
}

// The bounds check behind the button actions; caller only names the action in the log line. The
// returned pointer goes into Players, so it is valid only until the list is resized.
PlayerAttributes* PlayerSelection::shown(const char* caller) {
    if (current >= 0 && current < static_cast<int32_t>(Players.size()))
        return &Players[static_cast<size_t>(current)];
    Log::error(std::string("PlayerSelection.") + caller + ": no vehicle at position " +
               std::to_string(current) + " (the list has " + std::to_string(Players.size()) +
               "); nothing done");
    return nullptr;
}

bool PlayerSelection::tryPending() const {
    // A try is keyed by list position, ownership by playerID. Reordering Players would therefore
    // move pending tries to other vehicles but leave ownership where it was.
    return store().getInt(keys::allPlayers(current), 0) == keys::kTryGranted;
}

void PlayerSelection::GetPlayerInfo() {
    PlayerAttributes* p = shown("GetPlayerInfo");
    if (!p) return;
    for (size_t i = 0; i < Players.size(); ++i)
        show(Players[i].PlayerObject, static_cast<int32_t>(i) == current);

    Selection_Elements& ui = Selection_UI;
    // Only a coin vehicle offers the try: the other paths hide its button, which the previous vehicle
    // may have left on.
    if (p->UnlockThroughCoins) {
        // The first pass picks the buttons by unlock type alone, as if the vehicle were locked.
        // The Locked block further down hides them again for an owned one.
        show(WatchVideoForTry, true);
        show(ui.BuyButton, true);
        show(ui.buywithGems, false);
        show(ui.buywithWatchVideo, false);
    } else if (p->UnlockThroughGems) {
        show(WatchVideoForTry, false);
        show(ui.BuyButton, false);
        show(ui.buywithGems, true);
        show(ui.buywithWatchVideo, false);
    } else {
        show(WatchVideoForTry, false);
        show(ui.BuyButton, false);
        show(ui.buywithGems, false);
        show(ui.buywithWatchVideo, p->UnlockThroughWatchVideo);
    }
    // A watch-video vehicle costs nothing but a video: it shows the video icon and "FREE", not a price of 0.
    const bool byVideo = !p->UnlockThroughCoins && !p->UnlockThroughGems && p->UnlockThroughWatchVideo;
    if (Text* price = ui.playerPrice.get()) price->setText(byVideo ? "FREE" : std::to_string(p->CoinsPrice));
    if (Image* icon = ui.priceIcon.get())
        icon->sprite = byVideo ? "video" : p->UnlockThroughCoins ? "coin" : "gem";
    if (Text* name = ui.playerName.get()) name->setText(p->name);

    // Has to run before Locked is read below, since it refreshes that flag from the store. It
    // changes entries in place, so p stays valid.
    checkPlayerPurchasing();

    if (Text* tag = ui.ownedTag.get()) {
        const bool free = !p->UnlockThroughCoins && !p->UnlockThroughGems && !p->UnlockThroughWatchVideo;
        tag->setText(free ? "FREE" : "OWNED");
        tag->gameObject()->setActive(!p->Locked);
    }
    if (p->Locked) {
        // A pending try is not considered here, so a locked vehicle loses its play button on each
        // refresh. That is why browsing and start() call TryPlayer() afterwards.
        show(ui.PlayBtn, false);
        show(ui.priceObject, true);
        if (ifCustomization) show(ui.customizedButton, false);
    } else {
        show(ui.PlayBtn, true);
        show(WatchVideoForTry, false);
        show(ui.BuyButton, false);
        show(ui.buywithGems, false);
        show(ui.buywithWatchVideo, false);
        show(ui.priceObject, false);
        if (ifCustomization) show(ui.customizedButton, true);
    }

    // Each browse button only where it leads somewhere.
    const int32_t last = static_cast<int32_t>(Players.size()) - 1;
    // With three vehicles, position 0 shows only the next button, position 1 shows both and
    // position 2 only the previous one.
    show(ui.PrevBtn, current > 0);
    show(ui.NextBtn, current < last);
}

// An absent key counts as locked. For these entries Locked is just a copy of the store: setting
// the flag without the key lasts only until the next refresh.
void PlayerSelection::checkPlayerPurchasing() {
    // The first entry keeps the lock state the scene gave it.
    for (size_t i = 1; i < Players.size(); ++i)
        Players[i].Locked = store().getString(keys::unlockedPlayer(Players[i].playerID)) != keys::kPurchased;
}

void PlayerSelection::Previous() {
    if (current <= 0) {
        Log::warning("PlayerSelection.Previous: already at the first vehicle");
        return;
    }
    --current;
    GetPlayerInfo();
    playBtnSound();
    // Last, because GetPlayerInfo() has just set the buttons this may override.
    TryPlayer();
}

void PlayerSelection::Next() {
    // The size is cast before 1 is subtracted: an empty list gives -1 and stops here, where the
    // unsigned size would wrap to a huge number.
    if (current >= static_cast<int32_t>(Players.size()) - 1) {
        Log::warning("PlayerSelection.Next: already at the last vehicle");
        return;
    }
    ++current;
    GetPlayerInfo();
    playBtnSound();
    TryPlayer();
}

void PlayerSelection::buyPlayer() {
    PlayerAttributes* p = shown("buyPlayer");
    if (!p) return;
    // An owned vehicle is not paid for twice.
    if (!p->Locked) return;
    // Subtracting a negative price would add to the balance: a price of -50 would pay the player
    // 50.
    if (p->CoinsPrice < 0) {
        Log::error("PlayerSelection.buyPlayer: vehicle " + std::to_string(p->playerID) + " has the price " +
                   std::to_string(p->CoinsPrice) + "; nothing bought");
        return;
    }
    SaveData& save = SaveData::Instance();
    // The price and the vehicle reach the save together, or neither does.
    SaveData::Group purchase;
    // Coins are tested before gems, the same precedence GetPlayerInfo() uses for the buttons. The
    // purchase group stays open until the function returns, so the ownership key written by
    // markOwned() falls inside it.
    if (p->UnlockThroughCoins) {
        // A balance equal to the price is enough: 500 coins buy a vehicle for 500 and leave 0.
        if (save.Coins() < p->CoinsPrice) {
            show(PlayersAll, false);
            show(incfientbalancepanal, true);
            return;
        }
        save.setCoins(save.Coins() - p->CoinsPrice);
    } else if (p->UnlockThroughGems) {
        if (save.Gems() < p->CoinsPrice) return;
        save.setGems(save.Gems() - p->CoinsPrice);
    } else {
        // Neither coins nor gems: such a vehicle cannot be bought here, and nothing has been
        // changed.
        return;
    }
    markOwned(*p);
}

void PlayerSelection::markOwned(PlayerAttributes& p) {
    // The key must be written before GetPlayerInfo(), which reads the lock state back from the
    // store and would otherwise lock the vehicle again.
    store().setString(keys::unlockedPlayer(p.playerID), keys::kPurchased);
    // Needed for the first entry, which the refresh does not recompute.
    p.Locked = false;
    GetPlayerInfo();
    playBtnSound();
}

void PlayerSelection::buyWithWatchVideo() {
    if (PlayerAttributes* p = shown("buyWithWatchVideo")) markOwned(*p);
}

// Rewards pay for the vehicle the video was asked for: by the time an ad ends, the player may have
// browsed on to another vehicle, or left the screen.
void PlayerSelection::watchVideoUnlock() {
    playBtnSound();
    AdsHandler* ads = findAdsHandler();
    if (!ads) return;
    const PlayerAttributes* p = shown("watchVideoUnlock");
    if (!p) return;
    // The callback holds a handle, not a bare pointer, because the screen may be destroyed before
    // the ad ends. playerID is copied for the same reason: the list goes away with the screen.
    askForRewardedAd(*ads,
                     [self = Handle<PlayerSelection>(this), position = current, playerID = p->playerID] {
                         if (PlayerSelection* s = self.get()) {
                             s->rewardUnlock(position);
                         } else if (Runtime::currentOrNull()) {
                             // The unlock was earned by the finished video: keep it for the next visit.
                             store().setString(keys::unlockedPlayer(playerID), keys::kPurchased);
                         }
                     });
}

void PlayerSelection::WatchVideoTryPlayer() {
    playBtnSound();
    AdsHandler* ads = findAdsHandler();
    if (!ads) return;
    // The position is not checked when asking; rewardTry() and TryPlayer1() check it when the
    // reward arrives.
    askForRewardedAd(*ads, [self = Handle<PlayerSelection>(this), position = current] {
        if (PlayerSelection* s = self.get()) s->rewardTry(position);
    });
}

// If the vehicle is still shown, it takes the full route with refresh and click sound. If the
// player asked at position 2 and has browsed to 3, entry 2 is unlocked silently and the display
// stays on 3.
void PlayerSelection::rewardUnlock(int32_t position) {
    if (position == current) {
        buyWithWatchVideo();
        return;
    }
    if (position < 0 || position >= static_cast<int32_t>(Players.size())) return;
    PlayerAttributes& p = Players[static_cast<size_t>(position)];
    store().setString(keys::unlockedPlayer(p.playerID), keys::kPurchased);
    p.Locked = false;
}

void PlayerSelection::rewardTry(int32_t position) {
    if (position == current) {
        TryPlayer1();
        return;
    }
    // Shown by TryPlayer when the player browses back to it.
    if (position >= 0 && position < static_cast<int32_t>(Players.size()))
        store().setInt(keys::allPlayers(position), keys::kTryGranted);
}

void PlayerSelection::TryPlayer1() {
    if (!shown("TryPlayer1")) return;
    // Stored first, because TryPlayer() looks the grant up again through tryPending().
    store().setInt(keys::allPlayers(current), keys::kTryGranted);
    TryPlayer();
}

// Only overrides widgets and restores nothing when no try is pending, so it relies on a fresh
// GetPlayerInfo(). The stored grant is left in place, so browsing away and back shows it again.
void PlayerSelection::TryPlayer() {
    if (!tryPending()) return;
    show(Selection_UI.BuyButton, false);
    show(WatchVideoForTry, false);
    show(Selection_UI.PlayBtn, true);
    show(Selection_UI.priceObject, false);
}

void PlayerSelection::PlayLevel() {
    // Only a position of the list may reach the gameplay scenes, which index their vehicles by it.
    if (!shown("PlayLevel")) return;
    show(AllPlayers, false);
    show(LoadingGoLevelSeletion, true);
    playBtnSound();
    // Stores the list position, not playerID.
    SaveData::Instance().setFinalPlayer(current);
}

void PlayerSelection::PlayLevelSnow() { chooseAndGoBack("PlayLevelSnow"); }

void PlayerSelection::PlayLevelDesert() { chooseAndGoBack("PlayLevelDesert"); }

// Shared body of the two handlers above, which differ only in the name given to the log. Unlike
// PlayLevel(), it opens the back loading screen and leaves AllPlayers as it is.
void PlayerSelection::chooseAndGoBack(const char* caller) {
    if (!shown(caller)) return;
    playBtnSound();
    SaveData::Instance().setFinalPlayer(current);
    show(Selection_UI.LoadingScreen, true);
}

// Stores no choice, so browsing and going back keeps the vehicle chosen before.
void PlayerSelection::BackBtn() {
    show(AllPlayers, false);
    show(Selection_UI.LoadingScreen, true);
    playBtnSound();
}

void PlayerSelection::cutmizationActive() {
    playBtnSound();
    onCustomization.raise();
}

// Reverses the panel switch buyPlayer() makes when the coins do not suffice.
void PlayerSelection::closeInsufficientPanel() {
    playBtnSound();
    show(incfientbalancepanal, false);
    show(PlayersAll, true);
}

void PlayerSelection::playBtnSound() { SoundManager::playButtonClick(); }

}  // namespace br
