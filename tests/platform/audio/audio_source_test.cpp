// Playback state of audio sources on the null backend's clock.
#include <gtest/gtest.h>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/time.h"
#include "support/world.h"

namespace br {
namespace {

// The sample count is seconds times the rate, so the clip's length equals the seconds asked for,
// and 1 s lasts 60 frames in these tests.
AudioClipPtr constantClip(double seconds, float value = 0.5f, const char* name = "c") {
    constexpr int kRate = 8000;
    return AudioClip::create(name, std::vector<float>(static_cast<size_t>(seconds * kRate), value), kRate);
}

class Playback : public test::World {
  protected:
    // Turns playOnAwake off, so the source is silent until a test calls play() or playOneShot().
    AudioSource* makeSource(const AudioClipPtr& clip, bool loop = false) {
        auto* s = GameObject::create("speaker")->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = loop;
        s->setClip(clip);
        return s;
    }
};

TEST_F(Playback, NonLoopingClipStopsAfterItsLengthAndLoopingOneGoesOn) {
    AudioSource* once = makeSource(constantClip(1.0));
    AudioSource* looped = makeSource(constantClip(1.0), true);
    once->play();
    looped->play();
    // One frame short of the clip's end. The 60th frame finishes it, and the time then goes back
    // to 0 instead of staying at 1.
    frames(59);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 59.0 / 60.0, 1e-4);
    frames(1);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_DOUBLE_EQ(once->time(), 0.0);
    seconds(3.5);
    EXPECT_TRUE(looped->isPlaying());
    // 60 frames and 3.5 s make 4.5 s, which wraps to 0.5 in a one-second clip.
    EXPECT_NEAR(looped->time(), 0.5, 1e-3);  // wrapped, not run past the end
}

TEST_F(Playback, MuteAndTimeScaleZeroKeepAdvancingButListenerPauseHolds) {
    AudioSource* muted = makeSource(constantClip(1.0));
    muted->mute = true;
    muted->play();
    // Audio runs on unscaled time: with the game clock frozen, half a second still passes for the
    // clip.
    Time::setTimeScale(0.0f);
    seconds(0.5);
    EXPECT_NEAR(muted->time(), 0.5, 1e-3);

    AudioListener::setPaused(true);
    seconds(2.0);
    // A listener pause freezes the position but the source still counts as playing, unlike pause()
    // on the source itself.
    EXPECT_TRUE(muted->isPlaying());
    EXPECT_NEAR(muted->time(), 0.5, 1e-3);

    AudioListener::setPaused(false);
    seconds(0.5);
    // The 0.5 s from before the pause and 0.5 s after it reach the clip's end; the two paused
    // seconds don't count.
    EXPECT_FALSE(muted->isPlaying());
}

TEST_F(Playback, OneShotsOverlapKeepIsPlayingTrueAndEndOnTheirOwn) {
    // There is no main clip, so isPlaying() can be true only because of the one-shots.
    AudioSource* s = makeSource(nullptr);
    s->playOneShot(constantClip(0.5));
    // Each shot lasts 30 frames. The second begins at frame 15, so the first ends at 30 and the
    // second at 45.
    frames(15);
    s->playOneShot(constantClip(0.5));
    EXPECT_EQ(s->oneShotCount(), 2u);
    EXPECT_TRUE(s->isPlaying());
    frames(15);  // the first has ended
    EXPECT_EQ(s->oneShotCount(), 1u);
    EXPECT_TRUE(s->isPlaying());
    frames(15);
    EXPECT_EQ(s->oneShotCount(), 0u);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Playback, PauseHoldsAndStopClearsEverything) {
    AudioSource* s = makeSource(constantClip(1.0));
    s->play();
    s->playOneShot(constantClip(1.0));
    frames(12);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    // Two seconds is longer than the clip, so a clock that ran on during the pause would have
    // ended it. The time stays at 12 / 60 = 0.2.
    frames(120);
    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.2, 1e-3);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    // stop() drops the one-shots too, not just the main clip.
    EXPECT_EQ(s->oneShotCount(), 0u);
    EXPECT_DOUBLE_EQ(s->time(), 0.0);
}

TEST_F(Playback, DisablingStopsAndPlayOnAwakeRestartsOnEnable) {
    auto* holder = GameObject::create("music");
    auto* s = holder->addComponent<AudioSource>();
    s->setClip(constantClip(1.0));
    s->loop = true;
    // The clip was set after the component was added, so the object is switched off and on to pass
    // through enabling with a clip in place.
    holder->setActive(false);
    holder->setActive(true);  // playOnAwake is on by default
    EXPECT_TRUE(s->isPlaying());
    frames(30);
    holder->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->play();  // an inactive source refuses, with a warning
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cannot play"));
    holder->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    // Enabling starts the clip from the beginning; it doesn't resume at the 0.5 s reached before.
    EXPECT_DOUBLE_EQ(s->time(), 0.0);
}

TEST_F(Playback, ChangingTheClipStopsItAndPitchScalesTheClock) {
    AudioSource* s = makeSource(constantClip(2.0));
    s->play();
    // The new clip has the same length, yet the change stops playback, so play() is needed again.
    s->setClip(constantClip(2.0));
    EXPECT_FALSE(s->isPlaying());
    s->setPitch(2.0f);
    s->play();
    seconds(0.5);
    // Half a second at pitch 2 covers 1 s of the clip; another half reaches its 2 s length and
    // ends it.
    EXPECT_NEAR(s->time(), 1.0, 1e-3);
    seconds(0.5);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Playback, BadSettingsAreClampedOrIgnored) {
    AudioSource* s = makeSource(constantClip(1.0));
    struct Case {
        float in, volume, pitch, blend;
    };
    // Negative input goes to 0, so there is no backward pitch. NaN ends at the upper limit of each
    // setting, just as 5 does.
    for (Case c : {Case{-1.0f, 0.0f, 0.0f, 0.0f}, Case{5.0f, 1.0f, AudioSource::kMaxPitch, 1.0f},
                   Case{NAN, 1.0f, AudioSource::kMaxPitch, 1.0f}}) {
        s->setVolume(c.in);
        s->setPitch(c.in);
        s->setSpatialBlend(c.in);
        EXPECT_EQ(s->volume(), c.volume) << c.in;
        EXPECT_EQ(s->pitch(), c.pitch) << c.in;
        EXPECT_EQ(s->spatialBlend(), c.blend) << c.in;
    }
    s->setMaxDistance(10.0f);
    // The minimum is set above the current maximum on purpose: the pair must stay ordered
    // whichever setter is called last.
    s->setMinDistance(20.0f);
    EXPECT_GE(s->maxDistance(), s->minDistance());
    s->setTime(99.0);
    // A time past the end is cut to the clip's length, 1 s.
    EXPECT_DOUBLE_EQ(s->time(), 1.0);
    AudioListener::setVolume(NAN);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::setVolume(3.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    s->playOneShot(nullptr);
    makeSource(nullptr)->play();
    EXPECT_EQ(AudioSystem::get().playingSourceCount(), 0u);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "without a clip"));
}

TEST_F(Playback, ClipAtPointIsDestroyedAfterItsLength) {
    // Held by handle because the object destroys itself; a raw pointer would dangle after the 30th
    // frame. The source pointer below is read only before that.
    Handle<GameObject> shot(AudioSource::playClipAtPoint(constantClip(0.5), {3, 0, 0}, 0.7f));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->name(), "One shot audio");
    auto* src = shot->getComponent<AudioSource>();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->spatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(src->volume(), 0.7f);
    frames(29);
    EXPECT_TRUE(shot);
    frames(1);
    EXPECT_FALSE(shot);
    EXPECT_EQ(AudioSource::playClipAtPoint(nullptr, {}), nullptr);
}

TEST_F(Playback, ListenerVolumeAndPauseBelongToOneRuntime) {
    AudioListener::setVolume(0.0f);
    AudioListener::setPaused(true);
    {
        // The listener settings live in the current runtime, so this one starts with the defaults,
        // and leaving the block brings the outer runtime's values back into view.
        Runtime fresh;  // becomes current while it lives
        EXPECT_EQ(AudioListener::volume(), 1.0f);
        EXPECT_FALSE(AudioListener::paused());
    }
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_TRUE(AudioListener::paused());
}

}  // namespace
}  // namespace br
