// The window's sound path: the game's voices mixed ahead into the queue that the device drains, the
// queue itself across threads, and an SDL device opened on SDL's dummy driver (no sound hardware).
#include "render/audio_feed.h"

#include <gtest/gtest.h>

#include <cmath>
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

// A sine of `hz` (a whole number of cycles a second, so it loops seamlessly) at `amplitude`.
AudioClipPtr sineClip(double seconds, float amplitude, double hz = 200.0) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude *
               static_cast<float>(std::sin(2.0 * 3.141592653589793 * hz * static_cast<double>(i) / kRate));
    return AudioClip::create("sine", std::move(s), kRate);
}

float peakOf(const std::vector<float>& v, size_t from = 0) {
    float p = 0.0f;
    for (size_t i = from; i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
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

TEST_F(DeviceFeed, OverlappingOneShotsSumMutedIsSilentListenerZeroFadesAllOut) {
    AudioSource* a = source();
    a->playOneShot(sineClip(1.0, 0.25f));
    a->playOneShot(sineClip(1.0, 0.125f));
    AudioSource* muted = source();
    muted->mute = true;
    muted->setClip(sineClip(1.0, 0.5f));
    muted->play();
    frameAndFeed();
    EXPECT_EQ(feed.voiceCount(), 3u);
    auto heard = drain(feed.queued());
    EXPECT_NEAR(peakOf(heard, heard.size() / 2), 0.375f * AudioMixer::kMasterGain,
                0.01f);  // past the fade-in

    AudioListener::setVolume(0.0f);
    frameAndFeed();
    heard = drain(feed.queued());
    ASSERT_GT(heard.size(), 200u);
    EXPECT_LT(peakOf(heard, heard.size() * 4 / 5), 1e-3f);  // glided down, not cut
    EXPECT_GT(peakOf(heard), 0.05f);
}

TEST_F(DeviceFeed, QueueHoldsAheadOfTheFrameAndRunsDryIntoSilence) {
    source()->playOneShot(sineClip(2.0, 0.5f));
    frameAndFeed();
    const size_t ahead = feed.queued();
    EXPECT_EQ(ahead, static_cast<size_t>(0.05 * kRate) * 2);  // 50 ms of stereo at 60 fps
    frameAndFeed();
    EXPECT_EQ(feed.queued(), ahead);  // nothing drained, nothing added

    auto out = drain(ahead + 10);
    EXPECT_GT(peakOf(std::vector<float>(out.begin(), out.begin() + static_cast<long>(ahead))),
              0.4f * AudioMixer::kMasterGain);
    EXPECT_FLOAT_EQ(out[ahead], 0.0f);  // underrun: silence, not stale samples
    EXPECT_FLOAT_EQ(out[ahead + 9], 0.0f);
    feed.update(AudioSystem::get().voices(), 0.1);  // a slow frame keeps more ahead
    EXPECT_EQ(feed.queued(), static_cast<size_t>(0.25 * kRate) * 2);
}

TEST_F(DeviceFeed, PlaybackIsContinuousAcrossFramesAndStopsWithTheSource) {
    AudioSource* s = source();
    s->setClip(sineClip(1.0, 0.5f));
    s->loop = true;
    s->play();
    std::vector<float> heard;
    for (int i = 0; i < 10; ++i) {
        frameAndFeed();
        auto part = drain(feed.queued() / 2);  // the device takes less than was mixed
        for (size_t k = 0; k < part.size(); k += 2) heard.push_back(part[k]);
    }
    ASSERT_GT(heard.size(), 400u);
    // A 200 Hz sine bends by at most 0.5 x (2 pi 200 / 8000)^2 = 0.012 a sample; a gap or a repeat
    // between buffers would bend it by several times that.
    for (size_t i = 50; i < heard.size(); ++i)  // past the fade-in
        ASSERT_LT(std::fabs(heard[i] - 2.0f * heard[i - 1] + heard[i - 2]), 0.02f) << i;
    EXPECT_GT(peakOf(heard, heard.size() / 2), 0.45f * AudioMixer::kMasterGain);

    s->stop();
    drain(feed.queued());
    frameAndFeed();
    auto tail = drain(feed.queued());
    EXPECT_EQ(feed.voiceCount(), 0u);
    EXPECT_LT(peakOf(tail, tail.size() / 2), 5e-3f);  // faded out: 40 dB down within 25 ms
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
