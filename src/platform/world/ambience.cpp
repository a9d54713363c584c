/*
 * Synthesises a looping background sound for each environment kind and caches it per runtime. A
 * request clamps the kind to a cache slot; an empty slot is filled by adding wind, insect and bird
 * layers into one zeroed sample buffer, which is then closed into a loop. The layers of a clip
 * draw in turn from one noise generator with a fixed seed, so their order and the number of draws
 * each makes are part of the result.
 */
#include "platform/world/ambience.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio_dsp.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 12.0, kFade = 1.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

size_t samplesOf(double seconds) { return static_cast<size_t>(seconds * kRate); }

// Wind: low-passed noise that swells and falls in slow gusts, with a whistle that drifts.
void addWind(std::vector<float>& out, dsp::Noise& rnd, double bodyHz, double whistleHz, float level,
             float whistle) {
    // Two equal low-passes in series cut the highs more steeply than one. Noise filtered down to
    // 0.25 Hz is very faint, hence the factor of 40 before the clamp.
    dsp::LowPass body1(bodyHz, kRate), body2(bodyHz, kRate), gust(0.25, kRate);
    dsp::BandPass tone(whistleHz, 5.0, kRate);
    for (float& v : out) {
        const float n = rnd.next();
        const float g = std::clamp(0.6f + gust.run(rnd.next()) * 40.0f, 0.15f, 1.2f);
        // The whistle is scaled by the gust twice, so it fades faster than the body in a lull: at
        // g = 0.15 the body keeps 0.15 of its level, the whistle 0.0225.
        v += level * g * (body2.run(body1.run(n)) * 4.0f + whistle * g * tone.run(n));
    }
}

// Birds: phrases of a few chirps, each a quick rising or falling whistle with a trill.
void addBirds(std::vector<float>& out, dsp::Noise& rnd, double phrasesPerSecond, float level) {
    const double chance = phrasesPerSecond / kRate;
    for (size_t at = 0; at < out.size(); ++at) {
        // A phrase may start at any sample, even during an earlier one, and the two then add up.
        // At 0.7 per second the chance is about 0.00003 a sample, some nine phrases in 13 s.
        if (rnd.unit() >= chance) continue;
        const int chirps = 2 + static_cast<int>(rnd.unit() * 4.0f);
        const double base = 2600.0 + 2200.0 * rnd.unit(), glide = (rnd.unit() - 0.4) * 1800.0;
        const float loud = level * (0.4f + 0.6f * rnd.unit());
        size_t start = at;
        for (int c = 0; c < chirps; ++c) {
            const double len = 0.05 + 0.08 * rnd.unit();
            const size_t n = samplesOf(len);
            double phase = 0.0;
            for (size_t i = 0; i < n && start + i < out.size(); ++i) {
                const double t = static_cast<double>(i) / static_cast<double>(n);
                const double hz = base + glide * t + 120.0 * std::sin(kTwoPi * 30.0 * t * len);
                // Summing the phase step by step keeps the wave continuous while its pitch glides
                // and trills.
                phase += kTwoPi * hz / kRate;
                // The half-sine envelope starts and ends each chirp near zero, which avoids
                // clicks.
                out[start + i] += static_cast<float>(loud * std::sin(std::numbers::pi * t) * std::sin(phase));
            }
            start += n + samplesOf(0.03 + 0.06 * rnd.unit());
        }
    }
}

// Insects: a cicada's buzz (band noise pulsed some forty times a second, swelling and fading) and
// crickets (short pulse trains of a high tone).
void addInsects(std::vector<float>& out, dsp::Noise& rnd, float level) {
    dsp::BandPass buzz(5200.0, 4.0, kRate);
    dsp::LowPass swell(0.15, kRate);
    double pulse = 0.0, cricket = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        pulse += kTwoPi * 43.0 / kRate;
        const double gate = 0.5 + 0.5 * std::sin(pulse);
        const float s = std::clamp(0.5f + swell.run(rnd.next()) * 60.0f, 0.0f, 1.0f);
        out[i] += static_cast<float>(level * s * gate * gate * buzz.run(rnd.next()) * 2.5);
        // A cricket: three pulses at 30 Hz every 0.7 s.
        const double within = std::fmod(t, 0.7);
        cricket += kTwoPi * 4300.0 / kRate;
        if (within < 0.1) {
            // Runs from 0 to 1 once per pulse: 0.05 s into the group gives 0.5, the peak of the
            // second pulse.
            const double p = std::fmod(within, 1.0 / 30.0) * 30.0;
            out[i] += static_cast<float>(level * 0.35 * std::sin(std::numbers::pi * p) * std::sin(cricket));
        }
    }
}

AudioClipPtr makeAmbience(EnvironmentKind kind) {
    // Holds 13 s, 286650 samples: the loop plus the fade passed to seamlessLoop.
    std::vector<float> s(samplesOf(kSeconds + kFade), 0.0f);
    dsp::Noise rnd(4001u + 131u * static_cast<uint32_t>(kind));
    switch (kind) {
        case EnvironmentKind::Countryside:
            addWind(s, rnd, 300.0, 700.0, 0.25f, 0.0f);
            addBirds(s, rnd, 0.7, 0.5f);
            break;
        case EnvironmentKind::Jungle:
            addWind(s, rnd, 250.0, 600.0, 0.12f, 0.0f);
            addInsects(s, rnd, 0.45f);
            addBirds(s, rnd, 0.35, 0.4f);
            break;
        case EnvironmentKind::RaceTrack:
            addWind(s, rnd, 350.0, 800.0, 0.3f, 0.1f);
            break;
        case EnvironmentKind::Desert:
            addWind(s, rnd, 380.0, 650.0, 0.6f, 0.25f);
            break;
        case EnvironmentKind::Snow:
            addWind(s, rnd, 450.0, 1250.0, 0.55f, 0.45f);
            break;
    }
    return dsp::seamlessLoop("ambience " + std::string(environmentName(kind)), std::move(s), kRate,
                             samplesOf(kFade), 0.7f);
}

struct Ambiences {
    std::array<AudioClipPtr, 5> made;
};

}  // namespace

AudioClipPtr ambienceClip(EnvironmentKind kind) {
    const size_t i = static_cast<size_t>(std::clamp(static_cast<int>(kind), 0, 4));
    // A reference to the slot, so the assignment below fills the cache.
    AudioClipPtr& c = Runtime::current().local<Ambiences>().made[i];
    if (!c) c = makeAmbience(static_cast<EnvironmentKind>(i));
    return c;
}

}  // namespace br
