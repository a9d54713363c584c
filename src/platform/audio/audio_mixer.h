#pragma once
// Turns the game's voice snapshots into clean stereo sound. The game hands over what is heard every frame
// (setVoices); between snapshots the mixer keeps each voice's own play position, so a voice is continuous
// across frames and buffers, and it glides every gain, pan and pitch change sample by sample instead of
// stepping it. A voice fades in when it appears and fades out when it goes, so nothing starts or stops
// with a click. The master bus then applies the master level, takes out any DC and limits the peaks
// below full scale.
//
// One thread at a time: the window mixes on the game thread and queues the result for the device.

#include <cstdint>
#include <vector>

#include "platform/audio/audio_mix.h"

namespace br {

class AudioMixer {
  public:
    /// The master level that brings a game's mix to about -16 LUFS (measured on a minute of a race).
    static constexpr float kMasterGain = 0.75f;
    /// The limiter keeps every sample at or below this (about -1 dBFS).
    static constexpr float kCeiling = 0.89f;

    /// Output of `sampleRate` Hz (at least 8000) with `channels` interleaved channels (at least 1): channel
    /// 0 left, 1 right, others and a single channel the middle.
    AudioMixer(int sampleRate, int channels);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    /// What is heard now. New ids fade in from their given position; ids no longer given fade out from
    /// where the mixer has them; the others take the new gain, pan, pitch, loop and clip.
    void setVoices(const std::vector<ActiveVoice>& voices);
    /// Writes `frames` frames into `out` (frames x channels floats), moving every voice on.
    void mix(float* out, int frames);

    /// Linear master level, >= 0 (default kMasterGain); glides like a voice's gain.
    void setMasterGain(float gain);
    /// Voices being mixed, those fading out included.
    size_t voiceCount() const { return voices_.size(); }

  private:
    struct Voice {
        ActiveVoice v;
        float gainL = 0.0f, gainR = 0.0f;
        float pitch = 1.0f;
        bool leaving = false;
        bool starting = true;
    };
    void bus(float* out, int frames);

    int sampleRate_;
    int channels_;
    std::vector<Voice> voices_;
    std::vector<float> left_, right_;
    float gainStep_, startStep_, stopStep_, pitchStep_;
    float master_ = kMasterGain, masterTarget_ = kMasterGain;
    // DC blocker (one pole at about 10 Hz) per side.
    float dcPole_;
    float dcInL_ = 0.0f, dcInR_ = 0.0f, dcOutL_ = 0.0f, dcOutR_ = 0.0f;
    // Look-ahead limiter: the output is delayed by the look-ahead so the gain is down before a peak
    // arrives, and then comes back up slowly.
    std::vector<float> delayL_, delayR_;
    size_t delayAt_ = 0;
    float holdGain_ = 1.0f;
    int holdLeft_ = 0;
    float limitGain_ = 1.0f;
    float attackStep_, releaseStep_;
};

}  // namespace br
