#pragma once
// A component that plays clips: one main clip (play, pause, stop, loop, seek) and any number of
// overlapping one-shots. Positions advance on the audio system's clock (AudioSystem::advance); the
// sound itself is produced by whatever device mixes AudioSystem::voices().
//
// A source plays only while it is enabled and its object active: disabling it stops everything, and
// enabling it plays its clip again when playOnAwake is set.

#include <glm/glm.hpp>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mix.h"
#include "platform/core/component.h"

namespace br {

struct ListenerPose;

class AudioSource : public Component {
  public:
    static constexpr float kMaxPitch = 3.0f;

    bool loop = false;
    /// A muted source keeps playing and advancing, silently.
    bool mute = false;
    /// Plays the clip whenever the source becomes enabled.
    bool playOnAwake = true;
    /// Music: held down under the driving (AudioSystem::duckMusic).
    bool music = false;

    const AudioClipPtr& clip() const { return clip_; }
    /// Changing the clip stops the main clip (one-shots go on).
    void setClip(AudioClipPtr clip);

    /// Plays the clip from its start (restarting it when playing or paused).
    void play();
    /// Stops the clip and every one-shot; the position goes back to 0.
    void stop();
    /// Holds the clip and the one-shots where they are; unPause goes on from there.
    void pause();
    void unPause();
    /// Plays `clip` once beside whatever plays, at volume x `volumeScale` (>= 0). It is not affected by
    /// loop or setClip, and ends on its own.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

    /// True while the clip or any one-shot is playing (paused does not count); turns false when a
    /// non-looping clip has played to its end.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    size_t oneShotCount() const { return oneShots_.size(); }

    /// Volume 0..1 (clamped).
    float volume() const { return volume_; }
    void setVolume(float volume);
    /// Speed factor 0..3 (clamped); it also raises the tone.
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    /// 0 fully 2D (no distance roll-off) .. 1 fully 3D (clamped).
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);
    /// Metres within which a 3D source is heard at full volume (>= 0).
    float minDistance() const { return minDistance_; }
    void setMinDistance(float metres);
    /// Metres beyond which a 3D source gets no quieter (>= minDistance).
    float maxDistance() const { return maxDistance_; }
    void setMaxDistance(float metres);
    /// Position of the main clip, seconds.
    double time() const { return time_; }
    /// Seeks the main clip; clamped to 0..clip length.
    void setTime(double seconds);

    /// Plays `clip` once on a new object named "One shot audio" at `position` (fully 3D, at `volume`)
    /// that destroys itself after the clip's length of game time. Returns the object (owned by the
    /// scene), or null when `clip` is null.
    static GameObject* playClipAtPoint(AudioClipPtr clip, glm::vec3 position, float volume = 1.0f);

    /// Backend: moves the clip and one-shots on by `seconds` of playback (times the pitch).
    void advance(double seconds);
    /// Backend: notes how fast the source nears a listener at `listener` over the last `seconds` (for the
    /// Doppler shift of a passing source).
    void track(glm::vec3 listener, double seconds);
    /// Backend: appends what this source makes heard, with gains, pan and Doppler for the given listener.
    /// `musicGain` scales it when it is music.
    void appendVoices(std::vector<ActiveVoice>& out, float listenerVolume, const ListenerPose& listener,
                      float musicGain = 1.0f) const;

    void onEnable() override;
    void onDisable() override;

  private:
    struct OneShot {
        uint64_t id;
        AudioClipPtr clip;
        double time;
        float scale;
    };
    bool canPlay(const char* what);

    AudioClipPtr clip_;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    uint64_t voiceId_ = 0;
    std::vector<OneShot> oneShots_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    bool warnedInactive_ = false;
    float lastDistance_ = -1.0f;  // metres from the listener at the last track; < 0 before the first
    float approach_ = 0.0f;       // m/s towards the listener, smoothed
};

}  // namespace br
