// Clips made in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_synth.h"
#include "support/world.h"

namespace br {
namespace {

using Synth = test::World;

// Largest absolute sample, so negative swings count as much as positive ones.
float peak(const AudioClip& c) {
    float p = 0.0f;
    for (float s : c.samples()) p = std::max(p, std::fabs(s));
    return p;
}

TEST_F(Synth, SameArgumentsGiveTheSameSamples) {
    auto a = AudioSynth::noise("n", 0.2f, 0.5f, 42);
    auto b = AudioSynth::noise("n", 0.2f, 0.5f, 42);
    // Only the seed differs, so the inequality below shows that the seed really reaches the noise.
    auto c = AudioSynth::noise("n", 0.2f, 0.5f, 43);
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_NE(a->samples(), c->samples());
    EXPECT_LE(peak(*a), 0.5f);
    // The lower bound catches noise that keeps under the limit merely by being far too quiet.
    EXPECT_GT(peak(*a), 0.4f);
    // Each note is a frequency and a length in beats; a frequency of 0 is a rest.
    auto m1 = AudioSynth::melody("m", {{440.0f, 1.0f}, {0.0f, 0.5f}}, 120.0f);
    auto m2 = AudioSynth::melody("m", {{440.0f, 1.0f}, {0.0f, 0.5f}}, 120.0f);
    EXPECT_EQ(m1->samples(), m2->samples());
}

TEST_F(Synth, LengthsFollowSecondsBeatsAndJoins) {
    auto t = AudioSynth::tone("t", 440.0f, 0.25f);
    EXPECT_EQ(t->sampleRate(), AudioSynth::kSampleRate);
    EXPECT_NEAR(t->length(), 0.25, 1e-4);
    auto m = AudioSynth::melody("m", {{440.0f, 1.0f}, {0.0f, 2.0f}, {660.0f, 1.0f}}, 120.0f);
    EXPECT_NEAR(m->length(), 2.0, 1e-3);  // four beats at half a second
    // The rest is silent.
    size_t restFrom = static_cast<size_t>(0.55 * m->sampleRate()),
           restTo = static_cast<size_t>(1.45 * m->sampleRate());
    for (size_t i = restFrom; i < restTo; ++i) ASSERT_EQ(m->sample(i), 0.0f) << i;
    auto j = AudioSynth::join("j", {t, nullptr, t}, 0.5f);
    EXPECT_NEAR(j->length(), 1.0, 1e-3);
    auto l = AudioSynth::layer("l", {t, m});
    EXPECT_NEAR(l->length(), m->length(), 1e-3);
    EXPECT_NEAR(AudioSynth::repeat("r", t, 3)->length(), 0.75, 1e-3);
    EXPECT_NEAR(AudioSynth::noteHz(69), 440.0f, 1e-3);
    EXPECT_NEAR(AudioSynth::noteHz(81), 880.0f, 1e-2);
}

// Kept in 16 bits scaled to each clip's own peak: a quiet clip is as exact, relative to its peak, as a
// loud one, and no sample comes back louder than it went in.
TEST_F(Synth, ClipsKeepTheirSamplesWithinHalfAStepOfTheirPeak) {
    for (float amplitude : {1.0f, 0.3f, 0.001f, 4.0f}) {
        std::vector<float> in(4000);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = amplitude * std::sin(static_cast<float>(i) * 0.0137f) *
                    std::cos(static_cast<float>(i) * 0.002f);
        float top = 0.0f;
        for (float v : in) top = std::max(top, std::fabs(v));
        auto clip = AudioClip::create("c", in, 22050);
        ASSERT_EQ(clip->sampleCount(), in.size());
        const std::vector<float> out = clip->samples();
        float worst = 0.0f;
        for (size_t i = 0; i < in.size(); ++i) {
            worst = std::max(worst, std::fabs(out[i] - in[i]));
            EXPECT_EQ(out[i], clip->sample(i));
        }
        EXPECT_LE(worst, 0.5f * top / 32767.0f * 1.01f) << amplitude;
        EXPECT_LE(peak(*clip), top) << amplitude;
        EXPECT_GT(peak(*clip), top * 0.9999f) << amplitude;
    }
    EXPECT_EQ(AudioClip::create("silent", std::vector<float>(10, 0.0f), 8000)->samples(),
              std::vector<float>(10, 0.0f));
}

TEST_F(Synth, EnvelopeRisesHoldsAndFadesOut) {
    std::vector<float> s(1000, 1.0f);
    // At 1000 samples per second an index is a millisecond: attack to 100, decay to level 0.5 at
    // 200, release from 800 to the end.
    AudioSynth::applyEnvelope(s, 1000, {0.1f, 0.1f, 0.5f, 0.2f});
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    EXPECT_NEAR(s[50], 0.5f, 1e-3);    // halfway up the attack
    EXPECT_NEAR(s[100], 1.0f, 1e-3);   // top
    EXPECT_NEAR(s[150], 0.75f, 1e-3);  // halfway down the decay
    EXPECT_NEAR(s[500], 0.5f, 1e-3);   // sustain
    EXPECT_NEAR(s[900], 0.25f, 1e-2);  // halfway through the release
    EXPECT_LT(s[999], 0.01f);
    // Too long for the sound: the stages shrink and the shape stays whole.
    std::vector<float> shortOne(100, 1.0f);
    AudioSynth::applyEnvelope(shortOne, 1000, {1.0f, 0.0f, 1.0f, 1.0f});
    // Attack and release ask for 2 s in a 0.1 s sound, so each shrinks to about 50 samples. An
    // attack merely cut off would peak near 0.1.
    EXPECT_NEAR(*std::max_element(shortOne.begin(), shortOne.end()), 1.0f, 0.05f);
}

TEST_F(Synth, BadArgumentsAreClampedAndLogged) {
    EXPECT_EQ(AudioSynth::tone("neg", 440.0f, -1.0f)->sampleCount(), 0u);
    EXPECT_EQ(AudioSynth::tone("nan", 440.0f, NAN)->sampleCount(), 0u);
    auto huge = AudioSynth::tone("huge", 440.0f, 1e9f, Waveform::Sine, 0.5f, {}, 8000);
    EXPECT_NEAR(huge->length(), AudioSynth::kMaxSeconds, 1e-3);
    EXPECT_EQ(AudioSynth::tone("rate", 440.0f, 0.1f, Waveform::Sine, 0.5f, {}, 5)->sampleRate(),
              AudioSynth::kSampleRate);
    EXPECT_LE(peak(*AudioSynth::tone("loud", 440.0f, 0.1f, Waveform::Square, 9.0f)), 1.0f);
    EXPECT_NEAR(AudioSynth::repeat(
                    "many", AudioSynth::tone("t", 440.0f, 1.0f, Waveform::Sine, 0.5f, {}, 8000), 1 << 30)
                    ->length(),
                AudioSynth::kMaxSeconds, 1.0);
    EXPECT_EQ(AudioSynth::repeat("none", nullptr, 3)->sampleCount(), 0u);
    auto dirty = AudioClip::create("dirty", {0.1f, NAN, INFINITY}, 8000);
    ASSERT_EQ(dirty->sampleCount(), 3u);
    EXPECT_NEAR(dirty->sample(0), 0.1f, 1e-6f);
    EXPECT_EQ(dirty->sample(1), 0.0f);
    EXPECT_EQ(dirty->sample(2), 0.0f);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "non-finite samples"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "length capped"));
}

}  // namespace
}  // namespace br
