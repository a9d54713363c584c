// The engine tone: its pitch follows the rpm it was made for, it loops cleanly, and the component
// pitches and crossfades its two layers from the engine rpm.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/vehicles/engine_sound.h"
#include "support/world.h"

namespace br {
namespace {

/// Energy of the clip at `hz` (Goertzel), per sample.
double power(const AudioClip& clip, double hz) {
    const auto& s = clip.samples();
    // The angle the wanted tone advances by from one sample to the next.
    double w = 2.0 * 3.141592653589793 * hz / clip.sampleRate();
    // `a` and `b` hold the filter's last two outputs. They start at zero, as if silence came
    // before the clip.
    double c = 2.0 * std::cos(w), a = 0.0, b = 0.0;
    for (float x : s) {
        double y = x + c * a - b;
        b = a;
        a = y;
    }
    // Dividing by the squared sample count makes clips of different lengths comparable: a steady
    // sine of amplitude 1 gives about 0.25 at its own frequency.
    return (a * a + b * b - c * a * b) / static_cast<double>(s.size() * s.size());
}

struct ToneCase {
    float rpm;
    int cylinders;
};

class EngineTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(EngineTone, FiresAtTheRateOfItsRpm) {
    Runtime rt;
    const ToneCase& c = GetParam();
    AudioClipPtr clip = synthEngineClip(c.rpm, c.cylinders);
    // In a four-stroke engine each cylinder fires once in two turns, so 900 rpm with four
    // cylinders gives 900 / 60 * 4 / 2 = 30 firings a second.
    double firing = c.rpm / 60.0 * c.cylinders / 2.0;
    double at = power(*clip, firing);
    // 1.41 and 0.71 times the firing rate fall between its multiples. For 30 Hz that is about 42
    // and 21 Hz.
    EXPECT_GT(at, 50.0 * power(*clip, firing * 1.41)) << "no tone between the harmonics";
    EXPECT_GT(at, 50.0 * power(*clip, firing * 0.71));
    EXPECT_GT(clip->length(), 0.4);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTone,
                         ::testing::Values(ToneCase{900, 4}, ToneCase{1800, 4}, ToneCase{4000, 4},
                                           ToneCase{3000, 6}, ToneCase{2400, 8}));

TEST(EngineToneLoop, RepeatsWholeEngineCyclesSoTheLoopHasNoSeam) {
    Runtime rt;
    AudioClipPtr clip = synthEngineClip(900, 4);
    const auto& s = clip->samples();
    // 30 firings a second at 22050 Hz: 735 samples a firing, an engine cycle every four.
    const size_t cycle = 735 * 4;
    // Only a whole number of cycles lets the last sample run into the first just as it does inside
    // the clip.
    ASSERT_EQ(s.size() % cycle, 0u);
    // The stride of 97 shares no factor with 2940, so the samples compared fall at many different
    // points of the cycle.
    for (size_t i = 0; i + cycle < s.size(); i += 97) EXPECT_EQ(s[i], s[i + cycle]);
    EXPECT_EQ(synthEngineClip(900, 4)->samples(), s) << "the same every time";
    for (float x : s) ASSERT_LE(std::abs(x), 1.0f);
}

TEST(EngineToneLoop, OutOfRangeArgumentsAreClamped) {
    Runtime rt;
    // Shows the lower limits: 300 rpm and one cylinder.
    EXPECT_EQ(synthEngineClip(-5.0f, 0)->samples(), synthEngineClip(300.0f, 1)->samples());
    // NaN has no nearest limit, so it falls back to 900 rpm.
    EXPECT_EQ(synthEngineClip(NAN, 4)->samples(), synthEngineClip(900.0f, 4)->samples());
}

// The truck has no car controller here; the tests write the rpm straight into the component.
class EngineSounds : public test::World {
  protected:
    EngineSounds() {
        GameObject* truck = GameObject::create("truck");
        engine = truck->addComponent<EngineSound>();
    }
    EngineSound* engine;
};

TEST_F(EngineSounds, TwoLoopingLayersPlayFromTheStart) {
    frames(1);
    for (AudioSource* s : {engine->lowLayer(), engine->highLayer()}) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_TRUE(s->loop);
        ASSERT_NE(s->clip(), nullptr);
    }
    seconds(2.0);
    EXPECT_TRUE(engine->lowLayer()->isPlaying()) << "loops past its length";
}

struct RpmCase {
    float rpm;
    float lowPitch, highPitch, lowVolume, highVolume;
};

class EngineRpm : public EngineSounds, public ::testing::WithParamInterface<RpmCase> {};

// Sets the rpm, runs one frame and reads both layers, so the layers must reach their new pitch and
// volume at once, without easing.
TEST_P(EngineRpm, RpmPitchesAndCrossfadesTheLayers) {
    engine->engineRpm = GetParam().rpm;
    frames(1);
    EXPECT_NEAR(engine->lowLayer()->pitch(), GetParam().lowPitch, 1e-4f);
    EXPECT_NEAR(engine->highLayer()->pitch(), GetParam().highPitch, 1e-4f);
    EXPECT_NEAR(engine->lowLayer()->volume(), GetParam().lowVolume, 1e-4f);
    EXPECT_NEAR(engine->highLayer()->volume(), GetParam().highVolume, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Rpms, EngineRpm,
    ::testing::Values(RpmCase{900, 1.0f, 0.225f, 0.4f, 0.0f},               // idle: the low layer alone
                      RpmCase{2450, 2450.0f / 900, 0.6125f, 0.35f, 0.35f},  // halfway: both at half of 0.7
                      RpmCase{7000, 3.0f, 1.75f, 0.0f, 1.0f},               // revving: the high layer alone
                      RpmCase{450, 0.5f, 0.1125f, 0.2f, 0.0f},              // below idle: fading out
                      RpmCase{0, 0.0f, 0.0f, 0.0f, 0.0f}),                  // stopped: silent
    [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param.rpm)); });

TEST_F(EngineSounds, DeactivatedObjectIsSilentAndPlaysAgainWhenBack) {
    frames(1);
    engine->gameObject()->setActive(false);
    // The layers' state is checked after a frame in both directions, once switched off and once
    // switched on again.
    frames(1);
    EXPECT_FALSE(engine->lowLayer()->isPlaying());
    engine->gameObject()->setActive(true);
    frames(1);
    EXPECT_TRUE(engine->lowLayer()->isPlaying());
    EXPECT_TRUE(engine->highLayer()->isPlaying());
}

TEST_F(EngineSounds, BadRpmIsSilentWithOneErrorLine) {
    engine->engineRpm = NAN;
    // Three frames with the same bad value must leave a single line in the log, so the error is
    // not repeated each frame.
    frames(3);
    EXPECT_EQ(engine->lowLayer()->volume(), 0.0f);
    EXPECT_EQ(log.count("rpm must be finite"), 1);
}

}  // namespace
}  // namespace br
