// The window's sound path: the game's voices mixed ahead into the queue that the device drains, the
// queue itself across threads, and an SDL device opened on SDL's dummy driver (no sound hardware).
#include "render/audio_feed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <thread>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "render/sdl_audio_device.h"
#include "support/world.h"

namespace br {
namespace {

constexpr int kRate = 8000;

AudioClipPtr constantClip(double seconds, float value) {
    return AudioClip::create("c", std::vector<float>(static_cast<size_t>(seconds * kRate), value), kRate);
}

// A ramp: sample i is i / count, so a gap or a repeat in playback shows as a jump.
AudioClipPtr rampClip(size_t count) {
    std::vector<float> s(count);
    for (size_t i = 0; i < count; ++i) s[i] = static_cast<float>(i) / static_cast<float>(count);
    return AudioClip::create("ramp", std::move(s), kRate);
}

class DeviceFeed : public test::World {
  protected:
    AudioSource* source() {
        auto* s = GameObject::create("speaker")->addComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }
    // One frame of the game at 60 fps, then the window's hand-over to the feed.
    void frameAndFeed() {
        frames(1);
        feed.update(AudioSystem::get().voices(), 1.0 / 60);
    }
    std::vector<float> drain(size_t samples) {
        std::vector<float> out(samples, -7.0f);
        feed.fill(out.data(), out.size());
        return out;
    }

    AudioFeed feed{kRate, 2};
};

TEST_F(DeviceFeed, OverlappingOneShotsSumMutedIsSilentListenerZeroSilencesAll) {
    AudioSource* a = source();
    a->playOneShot(constantClip(1.0, 0.25f));
    a->playOneShot(constantClip(1.0, 0.125f));
    AudioSource* muted = source();
    muted->mute = true;
    muted->setClip(constantClip(1.0, 0.5f));
    muted->play();
    frameAndFeed();
    EXPECT_EQ(feed.voiceCount(), 3u);
    for (float v : drain(64)) EXPECT_FLOAT_EQ(v, 0.375f);

    AudioListener::setVolume(0.0f);
    drain(feed.queued());  // what was mixed before the change plays out
    frameAndFeed();
    ASSERT_GT(feed.queued(), 0u);
    for (float v : drain(feed.queued())) EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST_F(DeviceFeed, QueueHoldsAheadOfTheFrameAndRunsDryIntoSilence) {
    source()->playOneShot(constantClip(2.0, 0.5f));
    frameAndFeed();
    const size_t ahead = feed.queued();
    EXPECT_EQ(ahead, static_cast<size_t>(0.05 * kRate) * 2);  // 50 ms of stereo at 60 fps
    frameAndFeed();
    EXPECT_EQ(feed.queued(), ahead);  // nothing drained, nothing added

    auto out = drain(ahead + 10);
    EXPECT_FLOAT_EQ(out[ahead - 1], 0.5f);
    EXPECT_FLOAT_EQ(out[ahead], 0.0f);  // underrun: silence, not stale samples
    EXPECT_FLOAT_EQ(out[ahead + 9], 0.0f);
    feed.update(AudioSystem::get().voices(), 0.1);  // a slow frame keeps more ahead
    EXPECT_EQ(feed.queued(), static_cast<size_t>(0.25 * kRate) * 2);
}

TEST_F(DeviceFeed, PlaybackIsContinuousAcrossFramesAndStopsWithTheSource) {
    AudioSource* s = source();
    s->setClip(rampClip(kRate));
    s->play();
    std::vector<float> heard;
    for (int i = 0; i < 10; ++i) {
        frameAndFeed();
        auto part = drain(feed.queued() / 2);  // the device takes less than was mixed
        for (size_t k = 0; k < part.size(); k += 2) heard.push_back(part[k]);
    }
    ASSERT_GT(heard.size(), 100u);
    for (size_t i = 1; i < heard.size(); ++i) ASSERT_NEAR(heard[i] - heard[i - 1], 1.0f / kRate, 1e-5f) << i;

    s->stop();
    drain(feed.queued());
    frameAndFeed();
    EXPECT_EQ(feed.voiceCount(), 0u);
    for (float v : drain(feed.queued())) EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST(AudioRingThreads, DeviceThreadReadsWhatTheGameWroteInOrder) {
    AudioRing ring(256);
    constexpr int kTotal = 20000;
    std::thread device([&] {
        std::vector<float> block(37);
        int expected = 0;
        while (expected < kTotal) {
            size_t n = ring.read(block.data(), block.size());
            for (size_t i = 0; i < n; ++i) ASSERT_EQ(block[i], static_cast<float>(expected++));
            if (n == 0) std::this_thread::yield();
        }
    });
    int next = 0;
    std::vector<float> chunk(50);
    while (next < kTotal) {
        size_t want = std::min<size_t>(chunk.size(), static_cast<size_t>(kTotal - next));
        for (size_t i = 0; i < want; ++i) chunk[i] = static_cast<float>(next + static_cast<int>(i));
        next += static_cast<int>(ring.write(chunk.data(), want));  // a full ring takes fewer
        if (ring.size() == ring.capacity()) std::this_thread::yield();
    }
    device.join();
    EXPECT_EQ(ring.size(), 0u);
}

TEST(AudioRing, DropsWhatDoesNotFit) {
    AudioRing ring(4);
    float in[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.write(in, 6), 4u);
    float out[6] = {};
    EXPECT_EQ(ring.read(out, 6), 4u);
    EXPECT_EQ(out[3], 4.0f);
    EXPECT_EQ(ring.write(in + 4, 2), 2u);  // wraps around the end
    EXPECT_EQ(ring.read(out, 6), 2u);
    EXPECT_EQ(out[1], 6.0f);
}

class SdlDeviceThreads : public test::World {};

TEST_F(SdlDeviceThreads, DummyDriverDrainsTheFeedOnItsOwnThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        SdlAudioDevice device;
        ASSERT_TRUE(device.ok());
        ASSERT_NE(device.feed(), nullptr);
        auto* s = GameObject::create("speaker")->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->setClip(constantClip(1.0, 0.5f));
        s->play();
        // The game side keeps topping the queue up while SDL's thread drains it, as in the window.
        for (int i = 0; i < 20; ++i) {
            frames(1);
            device.update(AudioSystem::get().voices(), 1.0 / 60);
        }
        EXPECT_GT(device.feed()->queued(), 0u);
        // Then the game stops feeding; the dummy device pulls blocks as a sound card would.
        for (int i = 0; i < 1000 && device.feed()->queued() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(device.feed()->queued(), 0u);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
}

}  // namespace
}  // namespace br
