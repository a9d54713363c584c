/*
 * Synthesizes the game's music and sound effects from code and keeps the results by name. A
 * request goes through clip(), which returns a clip made earlier or finds the name in the table
 * from recipes(), runs its recipe and stores the result. Music recipes go through piece() into
 * compose(), which mixes lead, bass and drum notes into one buffer; the effects come straight from
 * AudioSynth and dsp calls. The made clips are reached through the current Runtime, while the
 * recipe table is shared by the whole process.
 */
#include "audio/game_clips.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/audio/audio_dsp.h"
#include "platform/audio/audio_synth.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

// One rate for all clips here: place() adds sample to sample and does not resample.
constexpr int kRate = AudioSynth::kSampleRate;

// A short piece: a chord progression with an arpeggiated lead, a bass line and optional drums.
struct Piece {
    // Root of the first chord as a MIDI note; the lead plays an octave above the chord root, the
    // bass an octave below.
    int rootMidi;
    float bpm;
    bool minor;
    int pattern;  // lead arpeggio, index into kPatterns
    Waveform lead;
    // The progression is four bars long, so a multiple of 4 ends on its last chord and a repeat
    // starts cleanly on the first.
    int bars;
    bool drums;
};

// Eighth notes of one bar, as chord tones (0 root, 1 third, 2 fifth, 3 octave); -1 rests.
constexpr int kPatterns[5][8] = {
    {0, 1, 2, 3, 2, 1, 0, 1}, {0, 2, 1, 3, 0, 2, 1, 3},  {3, 2, 1, 2, 0, 1, 2, 3},
    {0, 0, 2, 2, 1, 1, 3, 2}, {2, 1, 0, 1, 2, 3, 3, -1},
};

// Noise with its top taken off (two one-pole low passes), so a drum hit has a body instead of a tick.
AudioClipPtr softNoise(std::string name, float seconds, float amplitude, uint32_t seed, Envelope env,
                       float smoothing) {
    // Raw noise at full level with a flat envelope; the real envelope goes on after filtering, so
    // the filters do not smear the attack.
    auto raw = AudioSynth::noise(name, seconds, 1.0f, seed, {0.0f, 0.0f, 1.0f, 0.0f});
    std::vector<float> s = raw->samples();
    float a = 0.0f, b = 0.0f;
    for (float& v : s) {
        // Smoothing near 0 removes more of the top; at 1 both filters pass the noise unchanged.
        a += (v - a) * smoothing;
        b += (a - b) * smoothing;
        // The doubling makes up for level lost in the two filters.
        v = b * amplitude * 2.0f;
    }
    AudioSynth::applyEnvelope(s, kRate, env);
    return AudioClip::create(std::move(name), std::move(s), kRate);
}

// Adds on top of what is already in the buffer, without clamping, so sums may pass 1 until
// compose() limits them. A note that runs past the end is cut off there.
void place(std::vector<float>& buf, const AudioClip& c, size_t at, float gain) {
    for (size_t i = 0; i < c.sampleCount() && at + i < buf.size(); ++i) buf[at + i] += c.sample(i) * gain;
}

AudioClipPtr compose(std::string name, const Piece& p) {
    // I V vi IV in major, i VI III VII in minor: chord roots in semitones and whether each is minor.
    const int majorRoots[4] = {0, 7, 9, 5}, minorRoots[4] = {0, 8, 3, 10};
    const bool majorMinorness[4] = {false, false, true, false},
               minorMinorness[4] = {true, false, false, false};
    const double beat = 60.0 / p.bpm;
    // At 120 bpm a beat lasts 0.5 s, so 8 bars of 4 beats make 16 s. Fractions of a sample are
    // dropped here and in the eighth, but bars and beats are placed in whole beatSamples, so lead,
    // bass and drums stay together from bar to bar.
    const size_t beatSamples = static_cast<size_t>(beat * kRate);
    const size_t eighth = beatSamples / 2;
    std::vector<float> buf(beatSamples * 4 * static_cast<size_t>(p.bars), 0.0f);

    const Envelope pluck{0.005f, 0.08f, 0.6f, 0.05f};
    const Envelope bassEnv{0.01f, 0.1f, 0.7f, 0.08f};
    auto kick =
        AudioSynth::sweep("kick", 130.0f, 45.0f, 0.14f, Waveform::Sine, 1.0f, {0.004f, 0.1f, 0.2f, 0.03f});
    auto hat = softNoise("hat", 0.05f, 1.0f, 7, {0.004f, 0.04f, 0.0f, 0.0f}, 0.6f);

    for (int bar = 0; bar < p.bars; ++bar) {
        const int chord = bar % 4;
        // Example: a major piece on 60 has root 69 in its third bar, a minor chord, so its tones
        // are 69, 72, 76 and 81 and the lead plays them as 81, 84, 88 and 93.
        const int root = p.rootMidi + (p.minor ? minorRoots[chord] : majorRoots[chord]);
        const bool minorChord = p.minor ? minorMinorness[chord] : majorMinorness[chord];
        const int tones[4] = {0, minorChord ? 3 : 4, 7, 12};
        const size_t barStart = static_cast<size_t>(bar) * beatSamples * 4;
        for (int e = 0; e < 8; ++e) {
            int t = kPatterns[p.pattern % 5][e];
            if (t < 0) continue;
            auto note = AudioSynth::tone("lead", AudioSynth::noteHz(root + 12 + tones[t]),
                                         static_cast<float>(beat * 0.5), p.lead, 1.0f, pluck);
            place(buf, *note, barStart + static_cast<size_t>(e) * eighth, 0.18f);
        }
        for (int b = 0; b < 4; ++b) {
            // Root on the first and third beats, the fifth above it (7 semitones) on the second
            // and fourth.
            int bassNote = root - 12 + (b % 2 == 0 ? 0 : 7);
            auto bass = AudioSynth::tone("bass", AudioSynth::noteHz(bassNote), static_cast<float>(beat * 0.9),
                                         Waveform::Triangle, 1.0f, bassEnv);
            place(buf, *bass, barStart + static_cast<size_t>(b) * beatSamples, 0.3f);
            if (p.drums) {
                // Kick under the root notes, hat half a beat after every beat.
                if (b % 2 == 0) place(buf, *kick, barStart + static_cast<size_t>(b) * beatSamples, 0.4f);
                place(buf, *hat, barStart + static_cast<size_t>(b) * beatSamples + eighth, 0.08f);
            }
        }
    }
    // Lead, bass and kick gains add up to 0.88, which leaves headroom for voices that peak at 1;
    // the clamp catches whatever still goes over.
    for (float& s : buf) s = std::clamp(s, -1.0f, 1.0f);
    return AudioClip::create(std::move(name), std::move(buf), kRate);
}

using Recipe = std::function<AudioClipPtr(std::string)>;

Recipe piece(Piece p) {
    // Captures the piece by value, as the argument is gone by the time the recipe runs.
    return [p](std::string name) { return compose(std::move(name), p); };
}

const std::vector<std::pair<std::string_view, Recipe>>& recipes() {
    // Building the table synthesizes nothing; it only stores the functions. Its order is also the
    // order of names() and preload().
    static const std::vector<std::pair<std::string_view, Recipe>> table = {
        {clips::kClick,
         [](std::string name) {
             auto tick = AudioSynth::tone("tick", 1500.0f, 0.03f, Waveform::Square, 0.35f,
                                          {0.001f, 0.0f, 1.0f, 0.025f});
             auto grit = AudioSynth::noise("grit", 0.02f, 0.15f, 3, {0.001f, 0.0f, 1.0f, 0.015f});
             return AudioSynth::layer(std::move(name), {tick, grit});
         }},
        {clips::kSongs[0], piece({60, 112.0f, false, 0, Waveform::Triangle, 8, true})},
        {clips::kSongs[1], piece({57, 96.0f, true, 1, Waveform::Sine, 8, false})},
        {clips::kSongs[2], piece({62, 128.0f, false, 2, Waveform::Square, 8, true})},
        {clips::kSongs[3], piece({55, 104.0f, true, 3, Waveform::Triangle, 8, true})},
        {clips::kSongs[4], piece({64, 120.0f, false, 4, Waveform::Saw, 8, true})},
        {clips::kMenuLoop, piece({60, 90.0f, false, 1, Waveform::Sine, 4, false})},
        {clips::kGameplayLoop, piece({57, 118.0f, true, 0, Waveform::Triangle, 4, true})},
        {clips::kRaceLoop, piece({62, 136.0f, true, 2, Waveform::Square, 4, true})},
        {clips::kRaceTracks[0], piece({64, 140.0f, true, 3, Waveform::Square, 8, true})},
        {clips::kRaceTracks[1], piece({59, 132.0f, false, 2, Waveform::Saw, 8, true})},
        {clips::kRaceTracks[2], piece({61, 146.0f, true, 4, Waveform::Triangle, 8, true})},
        {clips::kCountdown,
         [](std::string name) {
             return AudioSynth::tone(std::move(name), 660.0f, 0.3f, Waveform::Sine, 0.6f,
                                     {0.005f, 0.05f, 0.7f, 0.1f});
         }},
        {clips::kRaceStart,
         [](std::string name) {
             // Twice the countdown's 660 Hz, so the start signal sounds an octave higher, and it
             // lasts longer.
             return AudioSynth::tone(std::move(name), 1320.0f, 0.7f, Waveform::Sine, 0.6f,
                                     {0.005f, 0.1f, 0.7f, 0.3f});
         }},
        {clips::kCheckpoint,
         [](std::string name) {
             return AudioSynth::melody(std::move(name),
                                       {{AudioSynth::noteHz(88), 0.5f}, {AudioSynth::noteHz(95), 1.0f}},
                                       240.0f, Waveform::Triangle, 0.5f, {0.003f, 0.05f, 0.6f, 0.08f});
         }},
        {clips::kSpeedTrap,
         [](std::string name) {
             auto whoosh = AudioSynth::sweep("whoosh", 1800.0f, 600.0f, 0.5f, Waveform::Saw, 0.3f,
                                             {0.01f, 0.2f, 0.4f, 0.2f});
             auto air = AudioSynth::noise("air", 0.5f, 0.15f, 11, {0.05f, 0.2f, 0.3f, 0.2f});
             return AudioSynth::layer(std::move(name), {whoosh, air});
         }},
        {clips::kTruckRumble,
         [](std::string name) {
             dsp::Noise rnd(7);
             dsp::LowPass a(160.0, kRate), b(160.0, kRate);
             std::vector<float> s(static_cast<size_t>(2.3 * kRate));
             // Two low passes in series cut the highs more steeply than one; each keeps its own
             // state between samples.
             for (float& v : s) v = b.run(a.run(rnd.next()));
             return dsp::seamlessLoop(std::move(name), std::move(s), kRate, static_cast<size_t>(0.3 * kRate),
                                      0.5f);
         }},
        {clips::kCollision,
         [](std::string name) {
             auto crunch = AudioSynth::noise("crunch", 0.35f, 0.7f, 5, {0.002f, 0.3f, 0.0f, 0.0f});
             auto thud = AudioSynth::sweep("thud", 90.0f, 40.0f, 0.3f, Waveform::Sine, 0.6f,
                                           {0.002f, 0.25f, 0.0f, 0.0f});
             return AudioSynth::layer(std::move(name), {crunch, thud});
         }},
    };
    return table;
}

}  // namespace

GameClips& GameClips::get() { return Runtime::current().local<GameClips>(); }

// The first request for a name pays for the synthesis, later ones get the same clip. An unknown
// name gives null and is not remembered, so it warns on every request.
AudioClipPtr GameClips::clip(std::string_view name) {
    if (auto it = made_.find(name); it != made_.end()) return it->second;
    for (const auto& [n, make] : recipes()) {
        if (n != name) continue;
        AudioClipPtr c = make(std::string(n));
        made_.emplace(std::string(n), c);
        return c;
    }
    Log::warning("no game sound called '" + std::string(name) + "'");
    return nullptr;
}

void GameClips::preload() {
    // Goes through clip(), so clips already made are not made again.
    for (const auto& entry : recipes()) clip(entry.first);
}

const std::vector<std::string_view>& GameClips::names() {
    // Built once from the table; the views refer to the same characters as its keys.
    static const std::vector<std::string_view> all = [] {
        std::vector<std::string_view> v;
        for (const auto& entry : recipes()) v.push_back(entry.first);
        return v;
    }();
    return all;
}

// Null for an unknown name, as from clip().
AudioClipPtr gameClip(std::string_view name) { return GameClips::get().clip(name); }

}  // namespace br
