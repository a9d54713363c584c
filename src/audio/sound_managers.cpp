/*
 * Runs the race scenes' sound: background tracks on a separate music object, and effects on the
 * AudioSource beside the component. Waking registers the instance and sets the listener volume;
 * starting stops the other manager's song and may begin the music. From then on the per-frame
 * update notices when a track has ended and puts on the next one. Track changes go through
 * PlayMusicTrack, which needs the source that StartMusic creates.
 */
#include "audio/sound_managers.h"

#include <cmath>

#include "audio/sound_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/store/pref_store.h"

namespace br {
namespace {
constexpr std::string_view kMasterVolumeKey = "MasterVolume";

// Held per runtime rather than in a plain static, so two runtimes don't share an instance.
struct InstanceSlot {
    Handle<SoundManagers> instance;
};
InstanceSlot& instanceSlot() { return Runtime::current().local<InstanceSlot>(); }
}  // namespace

SoundManagers* SoundManagers::instance() { return instanceSlot().instance.get(); }

// A later instance simply overwrites the slot. Without an AudioSource the component still works
// for music and volume.
void SoundManagers::awake() {
    instanceSlot().instance = this;
    audioSource_ = getComponent<AudioSource>();
    if (!audioSource_)
        Log::warning("SoundManagers on " + gameObject()->name() + ": no AudioSource, effect sounds are off");
    SetVolume();
}

// With a musicStart other than Immediate the music stays silent until StartMusic is called from
// elsewhere.
void SoundManagers::start() {
    if (SoundManager* sm = SoundManager::instance()) sm->stopSong();
    if (musicStart == MusicStart::Immediate) StartMusic();
}

void SoundManagers::update() {
    AudioSource* bgm = bgmAudio_.get();
    if (!bgm) return;
    if (!bgm->isPlaying() && !backgroundMusic.empty()) {
        if (playMode == PlayMode::Random) {
            NewRandomTrack();
        } else {
            // With three tracks the index runs 0, 1, 2, then 3 wraps to 0.
            ++trackIndex_;
            if (trackIndex_ >= static_cast<int>(backgroundMusic.size())) trackIndex_ = 0;
            PlayMusicTrack(trackIndex_);
        }
    }
    bgm->setVolume(musicVolume);
}

void SoundManagers::StartMusic() {
    size_t before = backgroundMusic.size();
    // Removing empty entries shifts later ones: in {a, null, b}, b moves from index 2 to 1.
    std::erase_if(backgroundMusic, [](const AudioClipPtr& c) { return !c; });
    if (backgroundMusic.size() != before)
        Log::warning("SoundManagers: dropped " + std::to_string(before - backgroundMusic.size()) +
                     " empty background tracks");
    if (backgroundMusic.empty()) return;
    AudioSource* bgm = bgmAudio_.get();
    if (!bgm) {
        bgm = GameObject::create(std::string(kMusicObjectName))->addComponent<AudioSource>();
        bgm->music = true;
        bgm->playOnAwake = false;
        bgmAudio_ = bgm;
    } else {
        // A second start (the kit's countdown and a scene binding) restarts on the same source, so
        // there is never a second music object that the race end could not mute.
        Log::info("SoundManagers: music already started, restarting it");
    }
    // A single track loops on the source itself, so isPlaying stays true and update never
    // advances. Several tracks must not loop, or the first would never end.
    bgm->loop = backgroundMusic.size() == 1;
    bgm->setSpatialBlend(0.0f);
    bgm->setVolume(musicVolume);
    // Carries over a mute requested before the source existed or before a restart.
    bgm->mute = musicMuted_;
    // The first draw may be any track, including 0, because lastIndex_ is not consulted here.
    PlayMusicTrack(playMode == PlayMode::Random ? drawTrack() : 0);
}

void SoundManagers::StartMusicoff() { StartMusic(); }

void SoundManagers::PlayMusicTrack(int index) {
    AudioSource* bgm = bgmAudio_.get();
    if (!bgm) {
        Log::warning("SoundManagers.PlayMusicTrack: the music has not been started");
        return;
    }
    if (index < 0 || index >= static_cast<int>(backgroundMusic.size())) {
        Log::warning("SoundManagers.PlayMusicTrack: no track " + std::to_string(index));
        return;
    }
    bgm->setClip(backgroundMusic[static_cast<size_t>(index)]);
    bgm->play();
    lastIndex_ = index;
}

// The flag is kept as well as the source's mute, so StartMusic can apply it to a source made
// later.
void SoundManagers::PlayMusicTrackoff() {
    musicMuted_ = true;
    if (AudioSource* bgm = bgmAudio_.get()) bgm->mute = true;
}

// Both bounds are inclusive: three tracks give 0 to 2. The list must not be empty, as the upper
// bound would be -1; both callers check first.
int SoundManagers::drawTrack() {
    std::uniform_int_distribution<int> pick(0, static_cast<int>(backgroundMusic.size()) - 1);
    return pick(rng_);
}

void SoundManagers::NewRandomTrack() {
    if (backgroundMusic.empty()) return;
    // Redraws until the track differs from the last: with three tracks and last 1, only 0 or 2
    // gets through. The size check keeps a single track from looping forever.
    int index = drawTrack();
    while (backgroundMusic.size() >= 2 && index == lastIndex_) index = drawTrack();
    PlayMusicTrack(index);
}

void SoundManagers::PlayDefaultSound(const AudioClipPtr& clip) {
    AudioSource* src = audioSource_.get();
    if (!src) return;
    // The blend belongs to the shared source, so it is set on every call; an earlier 3D PlaySound
    // would otherwise leave it at 1.
    src->setSpatialBlend(0.0f);
    src->playOneShot(clip);
}

void SoundManagers::PlaySound(std::string_view name, bool sound2D) {
    AudioSource* src = audioSource_.get();
    if (!src) return;
    src->setSpatialBlend(sound2D ? 0.0f : 1.0f);
    // There is no early exit: entries sharing a name all play, and an unknown name is silent.
    for (const AdditionalGameSounds& s : additionalGameSounds)
        if (s.soundName == name) src->playOneShot(s.sound);
}

void SoundManagers::PlaySoundAtLocation(std::string_view name, glm::vec3 position) {
    if (AudioSource* src = audioSource_.get()) src->setSpatialBlend(1.0f);
    for (const AdditionalGameSounds& s : additionalGameSounds)
        if (s.soundName == name) AudioSource::playClipAtPoint(s.sound, position);
}

void SoundManagers::PlayClip(const AudioClipPtr& clip, glm::vec3 position, float volume, float minDistance) {
    GameObject* shot = AudioSource::playClipAtPoint(clip, position, volume);
    if (!shot) return;
    shot->getComponent<AudioSource>()->setMinDistance(minDistance);
}

void SoundManagers::SetVolume() {
    const PrefStore& prefs = Runtime::current().prefs();
    float volume = 1.0f;
    if (prefs.hasKey(kMasterVolumeKey)) volume = prefs.getFloat(kMasterVolumeKey, 1.0f);
    // A stored NaN or infinity would otherwise reach the listener and affect all sound.
    if (!std::isfinite(volume)) {
        Log::warning("SoundManagers: stored MasterVolume is not a number, using 1");
        volume = 1.0f;
    }
    AudioListener::setVolume(volume);
}

}  // namespace br
