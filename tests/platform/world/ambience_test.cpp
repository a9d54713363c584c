// A world sounds like its environment when nothing drives by: the ambience plays, quietly, as soon as
// the world is built, and each environment's is its own (birds and insects up high, wind down low).
#include "platform/world/ambience.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/audio/audio_source.h"
#include "world_fixture.h"

namespace br {
namespace {

// Share of a clip's energy above 2 kHz.
double highShare(const AudioClip& clip) {
    // Smoothing factor of a one-pole low-pass at 2 kHz. At 44100 Hz it is about 0.25, so low moves
    // a quarter of the way to each new sample.
    const double k = 1.0 - std::exp(-2.0 * std::numbers::pi * 2000.0 / clip.sampleRate());
    double low = 0.0, all = 0.0, high = 0.0;
    for (float s : clip.samples()) {
        low += (s - low) * k;
        all += static_cast<double>(s) * s;
        // What the low-pass leaves behind counts as high, so low must be updated first.
        high += (s - low) * (s - low);
    }
    // The tiny term makes a silent or empty clip give 0 instead of 0/0.
    return high / (all + 1e-30);
}

class Ambience : public test::World {};

TEST_F(Ambience, TheWorldPlaysItsEnvironmentQuietlyFromTheStart) {
    auto desc = std::make_shared<WorldDesc>(test::smallWorldDesc());
    GameObject* root = buildWorld(desc);
    ASSERT_NE(root, nullptr);
    frames(1);
    Transform* t = root->transform().find("Ambience");
    ASSERT_NE(t, nullptr);
    auto* s = t->gameObject()->getComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->loop);
    // Compares the clips themselves, not their sound, so ambienceClip has to hand out the same
    // clip on each call for a kind.
    EXPECT_EQ(s->clip(), ambienceClip(EnvironmentKind::Countryside));
    EXPECT_LE(s->volume(), 0.3f) << "under the music";
    seconds(13.0);
    EXPECT_TRUE(s->isPlaying()) << "loops";
}

TEST_F(Ambience, EachEnvironmentSoundsItsOwnAndLoopsWithoutASeam) {
    // Shares are relative to each clip's own energy, so a louder clip does not score higher.
    const double countryside = highShare(*ambienceClip(EnvironmentKind::Countryside));
    const double jungle = highShare(*ambienceClip(EnvironmentKind::Jungle));
    const double desert = highShare(*ambienceClip(EnvironmentKind::Desert));
    const double snow = highShare(*ambienceClip(EnvironmentKind::Snow));
    EXPECT_GT(countryside, 3.0 * desert) << "birds sing above the wind";
    EXPECT_GT(jungle, 3.0 * desert) << "insects buzz above the wind";
    EXPECT_LT(desert, 0.1);
    // Both could pass the low-share limits while being one and the same clip, so their samples are
    // compared too.
    EXPECT_NE(ambienceClip(EnvironmentKind::Snow)->samples(),
              ambienceClip(EnvironmentKind::Desert)->samples());
    EXPECT_LT(snow, 0.2);
    for (EnvironmentKind k : {EnvironmentKind::Countryside, EnvironmentKind::Jungle,
                              EnvironmentKind::RaceTrack, EnvironmentKind::Desert, EnvironmentKind::Snow}) {
        const auto& s = ambienceClip(k)->samples();
        // 220500 samples, or 10 s at 22050 Hz. Stopping here also keeps front and back off an
        // empty clip.
        ASSERT_GT(s.size(), 22050u * 10);
        float step = 0.0f;
        double mean = 0.0;
        // The mean leaves out the first sample, which for samples within ±1 shifts it by under
        // 0.000005, far below the limit.
        for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1])), mean += s[i];
        // The jump from the last sample back to the first may be no bigger than the largest step
        // inside the clip: with a largest step of 0.08, ends of 0.02 and -0.03 pass.
        EXPECT_LE(std::fabs(s.front() - s.back()), step) << environmentName(k);
        EXPECT_LT(std::fabs(mean / static_cast<double>(s.size())), 1e-4) << environmentName(k);
    }
}

}  // namespace
}  // namespace br
