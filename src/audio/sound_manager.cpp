/*
 * Keeps one SoundManager registered per runtime and plays through the sources and holders the
 * scene gave it. awake() registers the first object and removes later ones, and start() then
 * begins the playlist. The song controls adjust songId_ and meet in playCurrent(), which puts the
 * clip on the player. Unset sources and holders are tolerated throughout.
 */
#include "audio/sound_manager.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {
namespace {
// Held as a handle, so instance() gives null once the object is gone and a later one can register.
struct InstanceSlot {
    Handle<SoundManager> instance;
};
InstanceSlot& instanceSlot() { return Runtime::current().local<InstanceSlot>(); }

void setActive(const Handle<GameObject>& holder, bool active) {
    if (GameObject* g = holder.get()) g->setActive(active);
}
}  // namespace

SoundManager* SoundManager::instance() { return instanceSlot().instance.get(); }

void SoundManager::playButtonClick() {
    if (SoundManager* sm = instance()) sm->onButtonClickSound(sm->buttonMainSound);
}

void SoundManager::awake() {
    InstanceSlot& s = instanceSlot();
    if (s.instance && s.instance.get() != this) {
        // Deactivated first so that the copy's music never sounds before it is gone.
        Log::info("SoundManager: " + gameObject()->path() + " is a copy; the first sound object stays");
        gameObject()->setActive(false);
        destroy(gameObject());
        return;
    }
    s.instance = this;
    if (!gamePlay) gameObject()->dontDestroyOnLoad();
}

void SoundManager::start() {
    // Only the registered object starts the playlist, so a copy cannot restart it.
    if (instance() == this) playSong();
}

void SoundManager::playMainMenuSound() {
    setActive(mainMenuSound, true);
    setActive(gamePlaySound, false);
    setActive(gamePlaySoundTrak, false);
}

void SoundManager::playGamePlaySound() {
    // The other two holders go off before this one comes on, so their music does not overlap.
    setActive(mainMenuSound, false);
    setActive(gamePlaySoundTrak, false);
    setActive(gamePlaySound, true);
}

void SoundManager::playGamePlaySoundTrak() { setActive(gamePlaySoundTrak, true); }

void SoundManager::onButtonClickSound(const AudioClipPtr& clip) {
    if (AudioSource* src = soundSource.get()) src->playOneShot(clip);
}

// Callers must have checked that allSongs is not empty: with no songs the clamp below would give
// index -1.
void SoundManager::playCurrent(const char* caller) {
    AudioSource* player = gameSongs.get();
    if (!player) {
        Log::warning(std::string("SoundManager.") + caller + ": no song player");
        return;
    }
    // The scene may have shortened the playlist since the index was set.
    if (songId_ >= static_cast<int>(allSongs.size())) songId_ = static_cast<int>(allSongs.size()) - 1;
    player->setClip(allSongs[static_cast<size_t>(songId_)]);
    player->play();
}

void SoundManager::playSong() {
    if (allSongs.empty()) {
        Log::warning("SoundManager.playSong: the playlist is empty");
        return;
    }
    playCurrent("playSong");
}

void SoundManager::stopSong() {
    // songId_ is left alone, so a later playSong() picks the same song.
    if (AudioSource* player = gameSongs.get()) player->stop();
}

void SoundManager::forward() {
    if (allSongs.empty()) {
        Log::warning("SoundManager.forward: the playlist is empty");
        return;
    }
    // The index moves even when there is no player, since playCurrent() checks for that
    // afterwards.
    ++songId_;
    if (songId_ >= static_cast<int>(allSongs.size())) songId_ = 0;
    playCurrent("forward");
}

void SoundManager::backward() {
    if (allSongs.empty()) {
        Log::warning("SoundManager.backward: the playlist is empty");
        return;
    }
    --songId_;
    // From index 0 a list of five goes to 4. A list of three also gets 4 here, which the check
    // below brings down to 2 with a warning.
    if (songId_ < 0) songId_ = kBackwardWrapIndex;
    const int last = static_cast<int>(allSongs.size()) - 1;
    if (songId_ > last) {
        Log::warning("SoundManager.backward: the playlist holds " + std::to_string(allSongs.size()) +
                     " songs, not five; going to the last one");
        songId_ = last;
    }
    playCurrent("backward");
}

}  // namespace br
