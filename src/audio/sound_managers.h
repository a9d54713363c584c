#pragma once
// Music and effects of the race scenes: a background playlist played in order or at random, named
// effect sounds, the race's standard sounds and positioned one-shots; it also sets the listener volume
// from the stored master volume. The racing kit reaches it through instance(); the last one created wins.

#include <glm/glm.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"

namespace br {

class SoundManagers : public Component {
  public:
    enum class PlayMode { Order = 0, Random = 1 };
    enum class MusicStart { Immediate = 0, BeforeCountdown = 1, AfterCountdown = 2 };
    struct DefaultSounds {
        AudioClipPtr countdownSound;
        AudioClipPtr startRaceSound;
        AudioClipPtr checkpointSound;
        AudioClipPtr speedTrapSound;
    };
    struct AdditionalGameSounds {
        std::string soundName;
        AudioClipPtr sound;
    };

    /// Name of the object that carries the background music.
    static constexpr std::string_view kMusicObjectName = "Background Music";
    /// Name of the objects PlayClip creates.
    static constexpr std::string_view kOneShotObjectName = "One shot audio";

    /// The instance registered last in the current runtime, or null.
    static SoundManagers* instance();

    // Set by the scene.
    DefaultSounds defaultSounds;
    std::vector<AdditionalGameSounds> additionalGameSounds;
    MusicStart musicStart = MusicStart::Immediate;
    PlayMode playMode = PlayMode::Order;
    /// Volume of the background music, 0..1, applied every frame.
    float musicVolume = 0.25f;
    std::vector<AudioClipPtr> backgroundMusic;

    /// Starts the background music on an object named "Background Music" (nothing when the list is
    /// empty): one track loops; several play one after another, in order or at random.
    void StartMusic();
    /// The same as StartMusic (for scene bindings).
    void StartMusicoff();
    /// Plays track `index` of backgroundMusic on the music source.
    void PlayMusicTrack(int index);
    /// Mutes the background music for the rest of the scene; tracks keep advancing silently.
    void PlayMusicTrackoff();
    /// Plays a random track other than the last one (when there are two or more).
    void NewRandomTrack();
    /// Plays `clip` once, 2D, on this object's source.
    void PlayDefaultSound(const AudioClipPtr& clip);
    /// Plays once the sound of every entry of additionalGameSounds called `name`, 2D or fully 3D.
    void PlaySound(std::string_view name, bool sound2D);
    /// Plays every entry called `name` as a one-shot at `position` (world, metres).
    void PlaySoundAtLocation(std::string_view name, glm::vec3 position);
    /// Plays `clip` once on a new "One shot audio" object at `position` with `volume` and `minDistance`
    /// (metres); the object is destroyed after the clip's length.
    void PlayClip(const AudioClipPtr& clip, glm::vec3 position, float volume, float minDistance);
    /// Listener volume := the stored "MasterVolume", or 1 when it is absent.
    void SetVolume();

    /// The music source (null before StartMusic), the position in Order mode and the last track played.
    AudioSource* bgmAudio() const { return bgmAudio_.get(); }
    int trackIndex() const { return trackIndex_; }
    int lastIndex() const { return lastIndex_; }
    /// Seeds the random track choice (for reproducible runs).
    void seedRandom(uint32_t seed) { rng_.seed(seed); }

    void awake() override;
    void start() override;
    void update() override;

  private:
    int drawTrack();

    Handle<AudioSource> audioSource_;
    Handle<AudioSource> bgmAudio_;
    int trackIndex_ = 0;
    int lastIndex_ = 0;
    bool musicMuted_ = false;
    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace br
