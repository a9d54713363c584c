#pragma once
// Clips made in code: tones, noise, sweeps, note sequences, layering and joining. Everything is
// deterministic (the same arguments give the same samples on every machine), so the game needs no sound
// files. Lengths are capped at kMaxSeconds; out-of-range arguments are clamped and logged.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace br {

enum class Waveform { Sine, Square, Triangle, Saw };

/// Attack, decay and release in seconds; sustain is the level (0..1) held between decay and release.
/// When a sound is shorter than attack + decay + release, the three shrink in proportion.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.01f;
};

/// One note of a melody: `frequency` in Hz (0 is a rest) held for `beats` beats.
struct Note {
    float frequency = 0.0f;
    float beats = 1.0f;
};

struct AudioSynth {
    static constexpr int kSampleRate = 22050;
    static constexpr float kMaxSeconds = 300.0f;

    /// Frequency in Hz of a MIDI note number (69 is A4, 440 Hz).
    static float noteHz(int midiNote);

    /// A tone of `hz` for `seconds`, peak `amplitude` (0..1), shaped by `env`.
    static AudioClipPtr tone(std::string name, float hz, float seconds, Waveform wave = Waveform::Sine,
                             float amplitude = 0.5f, Envelope env = {}, int sampleRate = kSampleRate);
    /// A tone gliding from `fromHz` to `toHz` over `seconds`.
    static AudioClipPtr sweep(std::string name, float fromHz, float toHz, float seconds,
                              Waveform wave = Waveform::Sine, float amplitude = 0.5f, Envelope env = {},
                              int sampleRate = kSampleRate);
    /// White noise from a fixed `seed`.
    static AudioClipPtr noise(std::string name, float seconds, float amplitude = 0.5f, uint32_t seed = 1,
                              Envelope env = {}, int sampleRate = kSampleRate);
    /// The notes one after another at `bpm` beats per minute, each shaped by `env`.
    static AudioClipPtr melody(std::string name, const std::vector<Note>& notes, float bpm,
                               Waveform wave = Waveform::Square, float amplitude = 0.3f, Envelope env = {},
                               int sampleRate = kSampleRate);
    /// The clips played together (summed, clamped to -1..1), as long as the longest. Clips at another rate
    /// are resampled; null clips are skipped.
    static AudioClipPtr layer(std::string name, const std::vector<AudioClipPtr>& clips,
                              int sampleRate = kSampleRate);
    /// The clips one after another with `gapSeconds` of silence between them.
    static AudioClipPtr join(std::string name, const std::vector<AudioClipPtr>& clips,
                             float gapSeconds = 0.0f, int sampleRate = kSampleRate);
    /// `clip` played `times` times in a row (a loop made longer).
    static AudioClipPtr repeat(std::string name, const AudioClipPtr& clip, int times);

    /// Multiplies `samples` (at `sampleRate`) by the envelope over their whole length.
    static void applyEnvelope(std::vector<float>& samples, int sampleRate, const Envelope& env);
};

}  // namespace br
