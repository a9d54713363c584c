#pragma once
// The mixing math, kept apart from any device so it can be tested: what a voice's gain and place are, and
// how the playing voices sum into a stereo buffer. The game thread takes a snapshot of the voices every
// frame (AudioSystem::voices); an AudioMixer (audio_mixer.h) turns the snapshots into the sound heard.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>

#include "platform/audio/audio_clip.h"

namespace br {

/// One sound being heard: a source's clip or one of its one-shots.
struct ActiveVoice {
    /// Unique for each start of a sound (never reused in the process), so a device can keep its own
    /// play position for a voice across snapshots.
    uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    /// Seconds into the clip.
    double position = 0.0;
    /// Final linear gain: volume, one-shot scale, mute, listener volume and distance applied.
    float gain = 1.0f;
    /// Playback speed factor, 0..3 (the Doppler shift included).
    float pitch = 1.0f;
    bool loop = false;
    /// Where it is heard: -1 hard left, 0 centre, 1 hard right.
    float pan = 0.0f;

    /// A non-looping voice that has reached the end of its clip.
    bool finished() const;
};

/// What decides a voice's gain.
struct GainInputs {
    float volume = 1.0f;       // source volume, 0..1
    float volumeScale = 1.0f;  // one-shot scale, >= 0
    bool mute = false;
    float listenerVolume = 1.0f;  // 0..1
    float spatialBlend = 0.0f;    // 0 fully 2D, 1 fully 3D
    float distance = 0.0f;        // metres from the listener
    float minDistance = 1.0f;     // metres
    float maxDistance = 500.0f;   // metres
};

/// Logarithmic roll-off: 1 within `minDistance` metres, then minDistance / distance, no further fall
/// beyond `maxDistance`. A minDistance of 0 is treated as 1 cm.
float distanceAttenuation(float distance, float minDistance, float maxDistance);

/// The linear gain of a voice: 0 when muted, else volume x scale x listener volume x the distance
/// attenuation blended in by the spatial blend.
float voiceGain(const GainInputs& in);

/// Equal-power pan: the left and right gains of a voice of gain 1 at `pan` (-1..1). The centre is 1 on
/// both sides, so a 2D sound keeps its level; hard left is sqrt(2) on the left and 0 on the right.
struct PanGains {
    float left, right;
};
PanGains panGains(float pan);

/// The pan of a sound at `offset` metres from a listener whose right is `right` (unit): the sideways
/// share of its direction, scaled by the spatial `blend`; 0 when it sits on the listener.
float panFor(glm::vec3 offset, glm::vec3 right, float blend);

/// The pitch factor heard from a source that approaches the listener at `approach` m/s (negative: moves
/// away), weighted by the spatial `blend`; kept within a small band so a teleport is not a squeal.
float dopplerFactor(float approach, float blend);

/// Writes `frames` frames of `channels` interleaved samples at `sampleRate` Hz into `out` (overwriting it):
/// the dry sum of every voice, panned (channel 0 left, 1 right, any further ones the middle; one channel
/// is the middle), clamped to -1..1, with no smoothing or master bus (AudioMixer adds those). Each voice's
/// position advances by the time mixed times its pitch; a looping voice wraps, a finished one adds
/// nothing. `out` must hold frames x channels floats; bad sizes or rates write nothing.
void mixVoices(std::span<ActiveVoice> voices, float* out, int frames, int channels, int sampleRate);

/// Adds `frames` frames of `voice` into the stereo pair buffers `left` and `right`, moving its gains from
/// (`gainL`, `gainR`) towards (`toL`, `toR`) and its pitch from `pitch` towards `toPitch` by the one-pole
/// steps `gainStep` and `pitchStep` per sample (1 jumps at once); the gains and pitch reached are written
/// back. Advances the voice's position; returns false once a non-looping voice has played to its end.
bool addVoice(ActiveVoice& voice, float* left, float* right, int frames, int sampleRate, float& gainL,
              float& gainR, float toL, float toR, float& pitch, float toPitch, float gainStep,
              float pitchStep);

}  // namespace br
