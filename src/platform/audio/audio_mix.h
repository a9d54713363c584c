#pragma once
// The mixing math, kept apart from any device so it can be tested: what a voice's gain is, and how the
// playing voices sum into an output buffer. The game thread takes a snapshot of the voices every frame
// (AudioSystem::voices); a sound device mixes the snapshot on its own thread with mixVoices.

#include <cstdint>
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
    /// Playback speed factor, 0..3.
    float pitch = 1.0f;
    bool loop = false;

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

/// Writes `frames` frames of `channels` interleaved samples at `sampleRate` Hz into `out` (overwriting it):
/// the sum of every voice (each heard the same on all channels), clamped to -1..1. Each voice's position
/// advances by the time mixed times its pitch; a looping voice wraps, a finished one adds nothing.
/// `out` must hold frames x channels floats; bad sizes or rates write nothing.
void mixVoices(std::span<ActiveVoice> voices, float* out, int frames, int channels, int sampleRate);

}  // namespace br
