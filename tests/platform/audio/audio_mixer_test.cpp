// The mix a device plays, captured headless: clean (no clicks, no DC, no clipping), placed left and right,
// shifted in pitch by a pass-by, and measured for loudness as a listener would.
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/loudness.h"
#include "platform/services/application.h"
#include "support/world.h"

namespace br {
namespace {

constexpr int kClipRate = 22050;

// A sine of `hz` at `amplitude` riding on a constant `offset` (a clip with DC in it).
AudioClipPtr sineClip(double seconds, float amplitude, double hz, float offset = 0.0f) {
    std::vector<float> s(static_cast<size_t>(seconds * kClipRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = offset + amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz *
                                                                static_cast<double>(i) / kClipRate));
    return AudioClip::create("sine", std::move(s), kClipRate);
}

double rms(const std::vector<float>& v, size_t from = 0) {
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i) sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(v.size() - from));
}

class Mixer : public test::World {
  protected:
    void SetUp() override {
        test::World::SetUp();
        AudioSystem::get().startCapture(48000);
    }
    AudioSource* source(glm::vec3 at = {}) {
        auto* go = GameObject::create("speaker");
        go->transform().setPosition(at);
        auto* s = go->addComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }
    std::vector<float> captured() { return AudioSystem::get().captured(); }
};

TEST_F(Mixer, StepsInGainAndPitchStartsAndStopsAndDcComeOutClean) {
    AudioSource* s = source();
    s->setClip(sineClip(2.0, 0.3f, 220.0, 0.25f));  // a quarter of full scale of DC under it
    s->loop = true;
    s->play();
    // What a game does to an engine note: a new volume and pitch every frame, in coarse steps.
    for (int f = 0; f < 120; ++f) {
        s->setVolume(f % 20 < 10 ? 1.0f : 0.3f);
        s->setPitch(f % 30 < 15 ? 1.0f : 1.6f);
        frames(1);
    }
    s->stop();
    frames(10);
    s->playOneShot(sineClip(0.2, 0.4f, 330.0));  // a one-shot cut off by the source going away
    frames(3);
    s->gameObject()->setActive(false);
    frames(20);
    const std::vector<float> out = captured();
    ASSERT_EQ(out.size(), static_cast<size_t>(153 * 800 * 2));
    const CaptureFigures f = measureCapture(out, 2, 48000);
    EXPECT_EQ(f.clicks, 0u);
    EXPECT_LT(f.dc, 0.001);
    EXPECT_LT(f.peak, 1.0);
    EXPECT_GT(f.peak, 0.25);  // it was heard
}

TEST_F(Mixer, ManyLoudVoicesAreLimitedBelowFullScale) {
    for (int i = 0; i < 8; ++i) {
        AudioSource* s = source();
        s->setClip(sineClip(1.0, 0.9f, 110.0));
        s->play();
    }
    seconds(0.5);
    const CaptureFigures f = measureCapture(captured(), 2, 48000);
    EXPECT_LE(f.peak, AudioMixer::kCeiling + 1e-6);
    EXPECT_GT(f.peak, 0.8);
    EXPECT_EQ(f.clicks, 0u);
}

TEST_F(Mixer, SourcesArePlacedByTheirDirectionFromTheListener) {
    auto* ear = GameObject::create("ear");
    ear->addComponent<AudioListener>();
    ear->transform().setPosition({0, 0, 0});
    struct Case {
        glm::vec3 at;
        float blend;
        double rightOverLeft;  // loudness ratio of the two sides, within 5 %
    };
    // Equal-power on the sideways share: 45 degrees off to the right pans to 0.707, so the right side is
    // tan((1 + 0.707) pi / 4) = 4.27 times the left.
    const Case cases[] = {
        {{0, 0, 10}, 1.0f, 1.0},   {{10, 0, 0}, 1.0f, 1e9}, {{-10, 0, 0}, 1.0f, 0.0},
        {{10, 0, 10}, 1.0f, 4.27}, {{10, 0, 0}, 0.0f, 1.0},  // 2D: the middle
    };
    for (const Case& c : cases) {
        AudioSystem::get().startCapture(48000);
        AudioSource* s = source(c.at);
        s->setSpatialBlend(c.blend);
        s->setClip(sineClip(1.0, 0.5f, 440.0));
        s->play();
        seconds(0.3);
        const std::vector<float> out = captured();
        const double l = rms(channelOf(out, 2, 0), 4800), r = rms(channelOf(out, 2, 1), 4800);
        ASSERT_GT(l + r, 0.01);
        if (c.rightOverLeft > 1e6)
            EXPECT_LT(l, 1e-4 * r) << c.at.x;
        else if (c.rightOverLeft == 0.0)
            EXPECT_LT(r, 1e-4 * l) << c.at.x;
        else
            EXPECT_NEAR(r / l, c.rightOverLeft, 0.05 * c.rightOverLeft) << c.at.x << " " << c.at.z;
        s->gameObject()->setActive(false);
    }
    // The listener turned to face +X hears the source at +X straight ahead.
    ear->transform().setRotation(glm::angleAxis(std::numbers::pi_v<float> / 2, glm::vec3(0, 1, 0)));
    AudioSource* ahead = source({10, 0, 0});
    ahead->setSpatialBlend(1.0f);
    ahead->setClip(sineClip(1.0, 0.5f, 440.0));
    ahead->play();
    auto voices = AudioSystem::get().voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_NEAR(voices[0].pan, 0.0f, 1e-4f);
}

TEST_F(Mixer, APassingSourceIsHeardHigherComingAndLowerGoing) {
    GameObject::create("ear")->addComponent<AudioListener>();
    AudioSource* car = source({-100, 0, 5});
    car->setSpatialBlend(1.0f);
    car->setClip(sineClip(1.0, 0.5f, 440.0));
    car->loop = true;
    car->play();
    auto pitchAt = [&](float x) {
        car->transform().setPosition({x, 0, 5});
        frames(1);
        return AudioSystem::get().voices().at(0).pitch;
    };
    float coming = 0.0f, going = 0.0f;
    for (float x = -100.0f; x < 100.0f; x += 0.5f) {  // 30 m/s at 60 frames a second
        float p = pitchAt(x);
        if (x < -40.0f) coming = p;
        if (x > 60.0f) going = p;
    }
    EXPECT_GT(coming, 1.05f);
    EXPECT_LT(going, 0.95f);
    car->transform().setPosition({500, 0, 5});  // a jump (a reset) is no pass-by
    frames(1);
    EXPECT_NEAR(AudioSystem::get().voices().at(0).pitch, 1.0f, 0.05f);
}

TEST(Loudness, IntegratedLoudnessOfKnownSignalsAndTheGate) {
    constexpr int rate = 48000;
    auto stereoSine = [](double amplitude, double seconds, bool bothSides) {
        std::vector<float> s(static_cast<size_t>(seconds * rate) * 2, 0.0f);
        for (size_t i = 0; i < s.size() / 2; ++i) {
            float v = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * 997.0 * i / rate));
            s[2 * i] = v;
            if (bothSides) s[2 * i + 1] = v;
        }
        return s;
    };
    // A full-scale 997 Hz tone on one channel reads -3.01 LUFS; on two, 0; 20 dB down, -20.
    EXPECT_NEAR(integratedLoudness(stereoSine(1.0, 3.0, false), rate), -3.01, 0.1);
    EXPECT_NEAR(integratedLoudness(stereoSine(1.0, 3.0, true), rate), 0.0, 0.1);
    EXPECT_NEAR(integratedLoudness(stereoSine(0.1, 3.0, true), rate), -20.0, 0.1);
    // Silence in between does not count.
    auto gapped = stereoSine(0.1, 2.0, true);
    gapped.resize(gapped.size() * 3, 0.0f);
    EXPECT_NEAR(integratedLoudness(gapped, rate), -20.0, 0.5);  // blocks over the edges lower it a little
    EXPECT_EQ(integratedLoudness(std::vector<float>(rate * 2, 0.0f), rate), -70.0);
    EXPECT_EQ(integratedLoudness(stereoSine(1.0, 0.2, true), rate), -70.0);  // shorter than a block
}

TEST(CaptureFiguresOf, ACutInASineIsAClickAndAClearSineIsNot) {
    constexpr int rate = 48000;
    std::vector<float> s(rate);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 200.0 * i / rate));
    EXPECT_EQ(measureCapture(s, 1, rate).clicks, 0u);
    for (size_t i = 12060; i < 24030; ++i) s[i] = 0.0f;  // cut off mid-swing, and back
    const CaptureFigures f = measureCapture(s, 1, rate);
    EXPECT_EQ(f.clicks, 2u);
    EXPECT_NEAR(f.peak, 0.5, 1e-3);
}

}  // namespace
}  // namespace br

namespace br {
namespace {

class MixerSwitches : public Mixer {
  protected:
    AudioSource* loud(bool music) {
        AudioSource* s = source();
        s->setClip(sineClip(2.0, 0.5f, 330.0));
        s->loop = true;
        s->music = music;
        s->play();
        return s;
    }
    double levelOver(double seconds) {
        AudioSystem::get().startCapture(48000);
        this->seconds(seconds);
        const std::vector<float> out = AudioSystem::get().stopCapture();
        return rms(channelOf(out, 2, 0), out.size() / 4);  // past the glide at the start
    }
};

TEST_F(MixerSwitches, TheSoundSwitchAndTheFocusPauseSilenceEverythingWithoutAClick) {
    loud(false);
    loud(true);
    const double on = levelOver(0.3);
    ASSERT_GT(on, 0.1);
    AudioSystem::get().startCapture(48000);
    AudioListener::setVolume(0.0f);  // the settings' sound switch
    seconds(0.3);
    std::vector<float> out = AudioSystem::get().stopCapture();
    EXPECT_LT(rms(channelOf(out, 2, 0), out.size() / 4), 1e-4);
    EXPECT_EQ(measureCapture(out, 2, 48000).clicks, 0u);
    AudioListener::setVolume(1.0f);
    EXPECT_NEAR(levelOver(0.3), on, 0.02 * on);

    // A full-screen ad takes the focus: the game goes quiet and comes back where it was.
    AudioSystem::get().startCapture(48000);
    Application::loseFocus(FocusReason::FullScreenAd);
    seconds(0.3);
    EXPECT_TRUE(AudioSystem::get().silent());
    Application::regainFocus(FocusReason::FullScreenAd);
    seconds(0.3);
    out = AudioSystem::get().stopCapture();
    const std::vector<float> left = channelOf(out, 2, 0);
    EXPECT_LT(rms(std::vector<float>(left.begin() + 4800, left.begin() + 14000)), 1e-4) << "under the ad";
    EXPECT_NEAR(rms(std::vector<float>(left.end() - 9600, left.end())), on, 0.05 * on) << "after it";
    EXPECT_EQ(measureCapture(out, 2, 48000).clicks, 0u);
}

TEST_F(MixerSwitches, MusicStepsBackWhileSomeoneAsksAndComesBackAfter) {
    AudioSource* song = loud(true);
    AudioSource* engine = loud(false);
    seconds(0.1);
    for (int f = 0; f < 90; ++f) {
        AudioSystem::get().duckMusic(0.5f);
        frames(1);
    }
    EXPECT_NEAR(AudioSystem::get().musicGain(), 0.5f, 0.02f);
    const auto voices = AudioSystem::get().voices();  // in the order the sources came
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_NEAR(voices[0].gain, 0.5f * song->volume(), 0.02f);
    EXPECT_NEAR(voices[1].gain, engine->volume(), 1e-4f) << "only the music steps back";
    seconds(6.0);  // nobody asks any more
    EXPECT_NEAR(AudioSystem::get().musicGain(), 1.0f, 0.02f);
}

}  // namespace
}  // namespace br
