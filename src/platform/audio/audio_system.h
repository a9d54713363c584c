#pragma once
// The per-runtime audio system and null backend. It knows every enabled AudioSource and AudioListener,
// holds the listener's volume and pause, and every frame advances each playing source by the frame's
// unscaled time (so clips end on the game's clock, also at time scale 0, but not while the listener is
// paused). A sound device does not touch sources: it takes voices() on the game thread and mixes the
// snapshots with an AudioMixer (audio_mixer.h). The null backend can do the same into a buffer
// (startCapture), so a headless run can be listened to and measured.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/audio/audio_mix.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/object.h"

namespace br {

class AudioListener;
class Camera;
class AudioSource;
class Runtime;

/// Where the player hears from: a place and which way is right.
struct ListenerPose {
    glm::vec3 position{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
};

class AudioSystem {
  public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The current runtime's audio system (made on first use).
    static AudioSystem& get();

    /// Listener (master) volume, 0..1.
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float volume);
    bool listenerPaused() const { return listenerPaused_; }
    void setListenerPaused(bool paused) { listenerPaused_ = paused; }
    /// The first enabled AudioListener's place; without one the main camera's, so the player hears from
    /// where they look; the origin facing +Z when there is neither.
    ListenerPose listenerPose() const;
    glm::vec3 listenerPosition() const { return listenerPose().position; }
    /// Nothing plays: the listener is paused or the game has lost its focus.
    bool silent() const;

    /// Advances every playing source by `seconds` of playback, unless silent(). The runtime
    /// calls this at the end of every frame with the frame's unscaled time.
    void advance(double seconds);
    /// Everything that is heard now, with final gains; empty while the listener is paused.
    std::vector<ActiveVoice> voices() const;
    /// Enabled sources that are playing (one-shots count).
    size_t playingSourceCount() const;

    /// A fresh voice id, unique in the process.
    static uint64_t newVoiceId();

    /// Holds the music down by `depth` (0..1 of its level) for this frame; the deepest wish of a frame
    /// wins. The music glides down in about a third of a second and back up in about a second and a
    /// half once nobody asks any more.
    void duckMusic(float depth);
    /// The level music is heard at now, 0..1.
    float musicGain() const { return musicGain_; }

    /// A capture keeps at most this much (about 230 MB at 48 kHz); later frames are not kept.
    static constexpr double kMaxCaptureSeconds = 600.0;

    /// Starts mixing what is heard into a buffer at the end of every frame (`sampleRate` Hz, stereo),
    /// frame by frame as a device would play it; a capture already running starts again empty.
    void startCapture(int sampleRate = 48000);
    /// Ends the capture and hands over its interleaved stereo samples.
    std::vector<float> stopCapture();
    bool capturing() const { return capture_ != nullptr; }
    /// The samples captured so far (empty without a capture).
    const std::vector<float>& captured() const;
    /// The capture's mixer (null without a capture), to set its master level.
    AudioMixer* captureMixer() { return capture_ ? &capture_->mixer : nullptr; }

    // Internal: sources and listeners register while they are enabled.
    void addSource(AudioSource* s);
    void removeSource(AudioSource* s);
    void addListener(AudioListener* l);
    void removeListener(AudioListener* l);

  private:
    Runtime* runtime_;
    int hook_ = 0;
    std::vector<Handle<AudioSource>> sources_;
    std::vector<Handle<AudioListener>> listeners_;
    float listenerVolume_ = 1.0f;
    bool listenerPaused_ = false;
    float duckWish_ = 0.0f, musicGain_ = 1.0f;
    struct Capture {
        explicit Capture(int rate) : mixer(rate, 2) {}
        AudioMixer mixer;
        std::vector<float> samples;
        double owed = 0.0;  // frames not yet mixed (fractions of a frame carry over)
        bool full = false;
    };
    void captureFrame(double seconds);
    Camera* mainCamera() const;
    mutable Handle<Camera> camera_;
    mutable int cameraAge_ = 0;
    std::unique_ptr<Capture> capture_;
};

}  // namespace br
