// The engine: its tone fires at the rate of the rpm it was made for and loops cleanly; the component
// pitches and crossfades its layers by rpm and load, cuts in and out at the limiter, lifts off at a gear
// change, and what is heard follows the rpm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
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

TEST_P(EngineTone, FiresAtTheRateOfItsRpmOnAndOffLoad) {
    Runtime rt;
    const ToneCase& c = GetParam();
    for (float load : {1.0f, 0.0f}) {
        AudioClipPtr clip = synthEngineClip(c.rpm, c.cylinders, 0.3f, 22050, load);
        double firing = c.rpm / 60.0 * c.cylinders / 2.0;
        double at = power(*clip, firing);
        EXPECT_GT(at, 10.0 * power(*clip, firing * 1.41)) << "no tone between the harmonics, load " << load;
        EXPECT_GT(at, 10.0 * power(*clip, firing * 0.71)) << load;
        EXPECT_GT(clip->length(), 0.4);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTone,
                         ::testing::Values(ToneCase{900, 4}, ToneCase{1800, 4}, ToneCase{4000, 4},
                                           ToneCase{3000, 6}, ToneCase{2400, 8}));

TEST(EngineToneLoop, LoopsWithoutASeamHasNoDcAndIsTheSameEveryTime) {
    Runtime rt;
    for (float load : {1.0f, 0.0f}) {
        AudioClipPtr clip = synthEngineClip(900, 4, 0.5f, 22050, load);
        const auto& s = clip->samples();
        // 30 firings a second at 22050 Hz: 735 samples a firing, an engine cycle every four.
        ASSERT_EQ(s.size() % (735 * 4), 0u);
        double mean = 0.0;
        float step = 0.0f;
        for (size_t i = 0; i < s.size(); ++i) {
            mean += s[i];
            if (i > 0) step = std::max(step, std::abs(s[i] - s[i - 1]));
            ASSERT_LE(std::abs(s[i]), 1.0f);
        }
        EXPECT_LT(std::abs(mean / static_cast<double>(s.size())), 1e-4);
        EXPECT_LE(std::abs(s.front() - s.back()), step) << "the wrap is no bigger than any other step";
        EXPECT_EQ(synthEngineClip(900, 4, 0.5f, 22050, load)->samples(), s) << "the same every time";
    }
    EXPECT_NE(synthEngineClip(900, 4, 0.5f, 22050, 1.0f)->samples(),
              synthEngineClip(900, 4, 0.5f, 22050, 0.0f)->samples());
}

TEST(EngineToneLoop, OutOfRangeArgumentsAreClamped) {
    Runtime rt;
    // Shows the lower limits: 300 rpm and one cylinder.
    EXPECT_EQ(synthEngineClip(-5.0f, 0)->samples(), synthEngineClip(300.0f, 1)->samples());
    // NaN has no nearest limit, so it falls back to 900 rpm.
    EXPECT_EQ(synthEngineClip(NAN, 4)->samples(), synthEngineClip(900.0f, 4)->samples());
}

class EngineSounds : public test::World {
  protected:
    EngineSounds() {
        GameObject* truck = GameObject::create("truck");
        engine = truck->addComponent<EngineSound>();
    }
    // Loudness of each rpm layer, on and off load together.
    float layerVolume(int i) const {
        return std::hypot(engine->layer(i, true)->volume(), engine->layer(i, false)->volume());
    }
    EngineSound* engine;
};

TEST_F(EngineSounds, SixLoopingLayersPlayFromTheStart) {
    frames(1);
    for (int i = 0; i < EngineSound::kRpmLayers; ++i)
        for (bool on : {false, true}) {
            AudioSource* s = engine->layer(i, on);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->isPlaying());
            EXPECT_TRUE(s->loop);
            ASSERT_NE(s->clip(), nullptr);
        }
    EXPECT_EQ(engine->layer(3, true), nullptr);
    seconds(2.0);
    EXPECT_TRUE(engine->layer(0, false)->isPlaying()) << "loops past its length";
}

struct RpmCase {
    float rpm;
    float volume[3];  // of each rpm layer
};

class EngineRpm : public EngineSounds, public ::testing::WithParamInterface<RpmCase> {};

TEST_P(EngineRpm, RpmPitchesAndCrossfadesTheLayers) {
    engine->engineRpm = GetParam().rpm;
    frames(1);
    // The layers are made at 900, 1897 and 4000 rpm; each is pitched to the engine's rpm.
    const float made[3] = {900.0f, std::sqrt(900.0f * 4000.0f), 4000.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(engine->layer(i, false)->pitch(), std::min(3.0f, GetParam().rpm / made[i]), 1e-3f) << i;
        EXPECT_NEAR(layerVolume(i), GetParam().volume[i], 2e-3f) << i;
    }
}

// Off the throttle the engine is heard at 0.7 of its loudness: idle 0.4 x 0.7 = 0.28.
INSTANTIATE_TEST_SUITE_P(
    Rpms, EngineRpm,
    ::testing::Values(RpmCase{900, {0.28f, 0.0f, 0.0f}},  // idle: the low layer alone
                      RpmCase{1897.4f,
                              {0.0f, 0.4151f, 0.0f}},     // the middle layer alone: 0.7 x (0.4 + 0.6 x 0.32)
                      RpmCase{4000, {0.0f, 0.0f, 0.7f}},  // the high layer alone
                      RpmCase{7000, {0.0f, 0.0f, 0.7f}},  // revving on up
                      RpmCase{450, {0.14f, 0.0f, 0.0f}},  // below idle: fading out
                      RpmCase{0, {0.0f, 0.0f, 0.0f}}),    // stopped: silent
    [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param.rpm)); });

TEST_F(EngineSounds, TheThrottleMovesTheSoundOntoTheLoadLayersAndTheLimiterCutsInAndOut) {
    engine->engineRpm = 3000.0f;
    engine->throttle = 0.0f;
    frames(10);
    EXPECT_EQ(engine->layer(1, true)->volume(), 0.0f);
    EXPECT_GT(engine->layer(1, false)->volume(), 0.1f);
    engine->throttle = 1.0f;
    frames(30);
    EXPECT_NEAR(engine->load(), 1.0f, 0.01f);
    EXPECT_GT(engine->layer(1, true)->volume(), 10.0f * engine->layer(1, false)->volume());

    engine->engineRpm = engine->limiterRpm;
    float lo = 1.0f, hi = 0.0f;
    for (int f = 0; f < 30; ++f) {
        frames(1);
        EXPECT_TRUE(engine->limiting());
        lo = std::min(lo, layerVolume(2));
        hi = std::max(hi, layerVolume(2));
    }
    EXPECT_LT(lo, 0.7f * hi) << "the cuts are heard";
    engine->throttle = 0.0f;
    frames(1);
    EXPECT_FALSE(engine->limiting()) << "off the throttle the limiter rests";
}

TEST_F(EngineSounds, AGearChangeLiftsOffForAMoment) {
    engine->throttle = 1.0f;
    engine->engineRpm = 4500.0f;
    frames(30);
    ASSERT_GT(engine->load(), 0.95f);
    engine->engineRpm = 3000.0f;  // the box went up a gear
    frames(3);
    EXPECT_LT(engine->load(), 0.5f);
    seconds(0.5);
    EXPECT_GT(engine->load(), 0.95f);
}

TEST_F(EngineSounds, DeactivatedObjectIsSilentAndPlaysAgainWhenBack) {
    frames(1);
    engine->gameObject()->setActive(false);
    frames(1);
    EXPECT_FALSE(engine->layer(0, false)->isPlaying());
    engine->gameObject()->setActive(true);
    frames(1);
    EXPECT_TRUE(engine->layer(0, false)->isPlaying());
    EXPECT_TRUE(engine->layer(2, true)->isPlaying());
}

TEST_F(EngineSounds, BadRpmIsSilentWithOneErrorLine) {
    engine->engineRpm = NAN;
    frames(3);
    for (int i = 0; i < EngineSound::kRpmLayers; ++i) EXPECT_EQ(layerVolume(i), 0.0f);
    EXPECT_EQ(log.count("rpm must be finite"), 1);
}

// The strongest tone between `lo` and `hi` Hz of the left channel of a capture, 1 Hz apart.
double dominantHz(const std::vector<float>& stereo, int rate, double lo, double hi) {
    std::vector<float> left;
    for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    auto clip = AudioClip::create("capture", std::move(left), rate);
    double best = lo, bestPower = -1.0;
    for (double hz = lo; hz <= hi; hz += 1.0)
        if (double p = power(*clip, hz); p > bestPower) bestPower = p, best = hz;
    return best;
}

TEST_F(EngineSounds, HeardTheFundamentalFollowsTheRpm) {
    auto listenAt = [&](float rpm) {
        engine->engineRpm = rpm;
        frames(30);  // the pitch glides there
        AudioSystem::get().startCapture(48000);
        seconds(1.0);
        return AudioSystem::get().stopCapture();
    };
    // A four-cylinder fires twice a revolution: 1200 rpm is 40 Hz, 3600 rpm 120 Hz.
    const double low = dominantHz(listenAt(1200.0f), 48000, 20.0, 300.0);
    const double high = dominantHz(listenAt(3600.0f), 48000, 20.0, 300.0);
    EXPECT_NEAR(low, 40.0, 2.0);
    EXPECT_NEAR(high, 120.0, 3.0);
}

}  // namespace
}  // namespace br
