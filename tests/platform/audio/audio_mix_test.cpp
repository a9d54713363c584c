// What a device hears: the voice snapshot of the audio system and the mixing math.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mix.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "support/world.h"

namespace br {
namespace {

// Clips and most mixes share this rate, so at pitch 1 one output frame reads exactly one clip
// sample.
constexpr int kRate = 8000;

AudioClipPtr constantClip(double seconds, float value) {
    return AudioClip::create("c", std::vector<float>(static_cast<size_t>(seconds * kRate), value), kRate);
}

// Mixes a fresh local snapshot, so calls with no frames between them start from the same
// positions. The buffer is filled with -7, which lies outside the clamped output range, so a
// sample the mixer failed to write would show up in the comparison.
std::vector<float> mixNow(int frames = 4, int channels = 2) {
    auto voices = AudioSystem::get().voices();
    std::vector<float> out(static_cast<size_t>(frames * channels), -7.0f);
    mixVoices(voices, out.data(), frames, channels, kRate);
    return out;
}

class Mixing : public test::World {
  protected:
    // With playOnAwake off and no clip set, a source stays out of the snapshot until the test
    // starts a sound on it.
    AudioSource* source(glm::vec3 at = {}) {
        auto* go = GameObject::create("speaker");
        go->transform().setPosition(at);
        auto* s = go->addComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }
};

TEST_F(Mixing, OverlappingOneShotsSumUntilOneEnds) {
    AudioSource* s = source();
    s->setVolume(0.5f);
    s->playOneShot(constantClip(0.5, 0.5f));
    s->playOneShot(constantClip(1.0, 0.25f), 2.0f);
    // The source volume 0.5 scales both shots, the factor 2 only the second: 0.25 + 0.25 = 0.5.
    // After half a second just the second term is left.
    for (float v : mixNow()) EXPECT_FLOAT_EQ(v, 0.5f * 0.5f + 0.25f * 0.5f * 2.0f);
    seconds(0.5);
    for (float v : mixNow()) EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(Mixing, MutedSourceIsSilentWhileOthersSound) {
    AudioSource* muted = source();
    muted->mute = true;
    muted->setClip(constantClip(1.0, 0.5f));
    muted->play();
    for (float v : mixNow()) EXPECT_FLOAT_EQ(v, 0.0f);
    source()->playOneShot(constantClip(1.0, 0.3f));
    for (float v : mixNow()) EXPECT_FLOAT_EQ(v, 0.3f);
    EXPECT_EQ(AudioSystem::get().voices().size(), 2u);  // the muted one is still there, at gain 0
}

TEST_F(Mixing, ListenerVolumeScalesEverySourceAndPauseEmptiesTheSnapshot) {
    source()->playOneShot(constantClip(1.0, 0.4f));
    source({5, 0, 0})->playOneShot(constantClip(1.0, 0.4f));
    AudioListener::setVolume(0.5f);
    // Two voices of 0.4 at half volume give 0.4 again; the source at x = 5 loses nothing to
    // distance here.
    for (float v : mixNow()) EXPECT_FLOAT_EQ(v, 0.4f);
    AudioListener::setVolume(0.0f);
    for (float v : mixNow()) EXPECT_FLOAT_EQ(v, 0.0f);
    AudioListener::setVolume(1.0f);
    AudioListener::setPaused(true);
    EXPECT_TRUE(AudioSystem::get().voices().empty());
}

TEST_F(Mixing, SpatialGainFallsWithDistanceBeyondMinDistance) {
    auto* ear = GameObject::create("ear");
    ear->addComponent<AudioListener>();
    // The ear sits away from the origin, so a gain measured from the world's origin instead of the
    // listener would fail the cases.
    ear->transform().setPosition({10, 0, 0});
    struct Case {
        float distance, blend, gain;
    };
    // Full 3D gain is min / distance, with the distance held between 2 and 40: 2 / 8 = 0.25 and 2
    // / 40 = 0.05. The blend mixes that with 1, so at 8 m and blend 0.5 it is 0.5 * 1 + 0.5 * 0.25
    // = 0.625.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f},  {1.5f, 1.0f, 1.0f},   {2.0f, 1.0f, 1.0f},    {4.0f, 1.0f, 0.5f},
        {8.0f, 1.0f, 0.25f}, {40.0f, 1.0f, 0.05f}, {400.0f, 1.0f, 0.05f},  // no fall beyond max (40 m)
        {8.0f, 0.0f, 1.0f},  {8.0f, 0.5f, 0.625f},
    };
    for (const Case& c : cases) {
        AudioSource* s = source({10, 0, c.distance});
        s->setMinDistance(2.0f);
        s->setMaxDistance(40.0f);
        s->setSpatialBlend(c.blend);
        s->playOneShot(constantClip(1.0, 1.0f));
        auto voices = AudioSystem::get().voices();
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_NEAR(voices[0].gain, c.gain, 1e-5) << c.distance << " m, blend " << c.blend;
        // Deactivating the speaker ends its voice; otherwise the next case would find two voices
        // and fail the size check.
        s->gameObject()->setActive(false);
    }
    // Starts above the highest gain, 1, so the first comparison holds. The loop runs from 2.5 to
    // 37.5 m, inside the range where the gain must fall strictly; at 40 m it levels off.
    float previous = 2.0f;
    for (float d = 2.5f; d < 40.0f; d += 2.5f) {
        float g = distanceAttenuation(d, 2.0f, 40.0f);
        EXPECT_LT(g, previous) << d;
        previous = g;
    }
}

// Clips keep 16-bit samples: what comes out of the mix is within a few of their steps.
constexpr float kClipStep = 1e-4f;

TEST_F(Mixing, VoicesWrapWhenLoopingAndStopAtTheirEnd) {
    auto ramp = AudioClip::create("ramp", {0.1f, 0.2f, 0.3f, 0.4f}, kRate);
    std::vector<ActiveVoice> voices{{1, ramp, 0.0, 1.0f, 1.0f, true},
                                    {2, ramp, 2.0 / kRate, 1.0f, 1.0f, false}};
    std::vector<float> out(6);
    mixVoices(voices, out.data(), 6, 1, kRate);
    const std::vector<float> expected{0.1f + 0.3f, 0.2f + 0.4f, 0.3f, 0.4f, 0.1f, 0.2f};
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], kClipStep) << i;
    EXPECT_FALSE(voices[0].finished());
    EXPECT_NEAR(voices[0].position * kRate, 2.0, 1e-9);
    EXPECT_TRUE(voices[1].finished());
}

TEST_F(Mixing, PitchAndOutputRateResampleAndTheSumIsClamped) {
    auto ramp = AudioClip::create("ramp", {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}, kRate);
    std::vector<ActiveVoice> fast{{1, ramp, 0.0, 1.0f, 2.0f, false}};
    std::vector<float> out(3);
    mixVoices(fast, out.data(), 3, 1, kRate);
    EXPECT_NEAR(out[0], 0.0f, kClipStep);
    EXPECT_NEAR(out[1], 0.4f, kClipStep);
    EXPECT_NEAR(out[2], 0.8f, kClipStep);

    std::vector<ActiveVoice> slow{{2, ramp, 0.0, 1.0f, 1.0f, false}};
    mixVoices(slow, out.data(), 3, 1, 2 * kRate);  // twice the clip's rate: halfway samples
    EXPECT_NEAR(out[1], 0.1f, kClipStep);
    EXPECT_NEAR(out[2], 0.2f, kClipStep);

    auto loud = constantClip(1.0, 0.9f);
    std::vector<ActiveVoice> two{{3, loud, 0.0, 1.0f, 1.0f, false}, {4, loud, 0.0, 1.0f, 1.0f, false}};
    mixVoices(two, out.data(), 3, 1, kRate);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    mixVoices(two, nullptr, 3, 1, kRate);  // bad buffer: nothing written, no crash
    mixVoices(two, out.data(), 3, 1, 0);
}

}  // namespace
}  // namespace br
