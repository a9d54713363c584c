// The ground and the body heard: each surface's rolling noise has its own spectrum, a sliding tyre
// squeals on asphalt and not on a straight roll, landings thump, hits are as loud as they are hard,
// water splashes, and the wind rises with speed. Captured from the mix as a device would play it.
#include "platform/vehicles/vehicle_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/audio/audio_system.h"
#include "platform/audio/loudness.h"
#include "platform/physics/collider.h"
#include "platform/vehicles/wheel_controller.h"
#include "support/world.h"

namespace br {
namespace {

// Share of a mono signal's energy in each band: below 400 Hz, 400-2000 Hz, above 2000 Hz.
struct Bands {
    double low, mid, high;
};

Bands bandsOf(const std::vector<float>& x, int rate) {
    // Two one-pole splits: plain, and cheap enough for a test.
    auto k = [rate](double hz) { return 1.0 - std::exp(-2.0 * std::numbers::pi * hz / rate); };
    const double k1 = k(400.0), k2 = k(2000.0);
    double a = 0.0, b = 0.0, el = 0.0, em = 0.0, eh = 0.0;
    for (float s : x) {
        a += (s - a) * k1;
        b += (s - b) * k2;
        el += a * a;
        em += (b - a) * (b - a);
        eh += (s - b) * (s - b);
    }
    const double all = el + em + eh + 1e-30;
    return {el / all, em / all, eh / all};
}

double rmsOf(const std::vector<float>& x) {
    double e = 0.0;
    for (float s : x) e += static_cast<double>(s) * s;
    return std::sqrt(e / std::max<size_t>(1, x.size()));
}

class GroundSound : public test::World {
  protected:
    GroundSound() {
        GameObject* truck = GameObject::create("truck");
        sound = truck->addComponent<VehicleSound>();
        sound->spatialBlend = 0.0f;
        sound->wind = true;
        frames(1);  // the sources are made when the scene starts
    }
    // Four wheels on `surface` rolling at `speed` m/s, sliding at `slide` m/s.
    VehicleHearing rolling(SurfaceKind surface, float speed, float slide = 0.0f) {
        VehicleHearing h;
        h.speed = speed;
        for (int i = 0; i < 4; ++i) {
            WheelContact c;
            c.grounded = true;
            c.surface = surface;
            c.groundSpeed = speed;
            c.slideSpeed = slide;
            h.wheels.push_back(c);
        }
        return h;
    }
    // What `seconds` of hearing `h` every frame sounds like (left channel), after a settling second.
    std::vector<float> listen(const VehicleHearing& h, double seconds = 1.0) {
        for (int f = 0; f < 60; ++f) {
            sound->hear(h, 1.0f / 60);
            frames(1);
        }
        AudioSystem::get().startCapture(48000);
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            sound->hear(h, 1.0f / 60);
            frames(1);
        }
        return channelOf(AudioSystem::get().stopCapture(), 2, 0);
    }
    VehicleSound* sound;
};

TEST_F(GroundSound, EachSurfaceRollsWithItsOwnSpectrum) {
    const Bands asphalt = bandsOf(listen(rolling(SurfaceKind::Asphalt, 15.0f)), 48000);
    const Bands gravel = bandsOf(listen(rolling(SurfaceKind::Gravel, 15.0f)), 48000);
    const Bands sand = bandsOf(listen(rolling(SurfaceKind::Sand, 15.0f)), 48000);
    const Bands mud = bandsOf(listen(rolling(SurfaceKind::Mud, 15.0f)), 48000);
    const Bands snow = bandsOf(listen(rolling(SurfaceKind::Snow, 15.0f)), 48000);
    // Asphalt hisses (its energy high), gravel crunches in the middle, sand and snow hush low, mud lowest.
    EXPECT_GT(asphalt.high, 0.4);
    EXPECT_GT(gravel.mid, asphalt.mid);
    EXPECT_GT(gravel.mid, sand.mid);
    EXPECT_GT(sand.low, 0.6);
    EXPECT_GT(snow.low, 0.5);
    EXPECT_GT(mud.low, sand.low);
    EXPECT_LT(sand.high, 0.05);
    EXPECT_GT(asphalt.high, 2.0 * gravel.high);
    // And each is a sound of its own: no two share their three shares within 5 points.
    const Bands all[] = {asphalt, gravel, sand, mud, snow};
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            EXPECT_GT(std::fabs(all[i].low - all[j].low) + std::fabs(all[i].mid - all[j].mid) +
                          std::fabs(all[i].high - all[j].high),
                      0.05)
                << i << " and " << j;
}

TEST_F(GroundSound, ASlidingTyreSquealsOnAsphaltAndAStraightRollDoesNot) {
    listen(rolling(SurfaceKind::Asphalt, 15.0f));
    EXPECT_EQ(sound->skid()->volume(), 0.0f);
    const std::vector<float> roll = listen(rolling(SurfaceKind::Asphalt, 15.0f));
    const std::vector<float> slide = listen(rolling(SurfaceKind::Asphalt, 15.0f, 6.0f));
    EXPECT_GT(sound->skid()->volume(), 0.5f);
    // The squeal sits around 1 kHz: the middle band rises well above what the roll has there.
    EXPECT_GT(bandsOf(slide, 48000).mid * rmsOf(slide), 3.0 * bandsOf(roll, 48000).mid * rmsOf(roll));
    listen(rolling(SurfaceKind::Sand, 15.0f, 6.0f));
    EXPECT_EQ(sound->skid()->volume(), 0.0f) << "sand scrubs, it does not squeal";
    EXPECT_GT(sound->rolling(SurfaceKind::Sand)->volume(), sound->rollingVolume);
}

TEST_F(GroundSound, StandingStillIsSilentTheWindRisesWithSpeedAndDrivingHoldsTheMusicDown) {
    sound->musicDuck = 0.5f;
    EXPECT_LT(rmsOf(listen(rolling(SurfaceKind::Asphalt, 0.0f))), 1e-4);
    EXPECT_NEAR(AudioSystem::get().musicGain(), 1.0f, 1e-3f) << "standing, the music plays on";
    listen(rolling(SurfaceKind::Asphalt, 10.0f));
    const float slow = sound->windSource()->volume();
    listen(rolling(SurfaceKind::Asphalt, 35.0f));
    EXPECT_GT(sound->windSource()->volume(), 3.0f * slow);
    EXPECT_NEAR(AudioSystem::get().musicGain(), 0.5f, 0.02f);
}

TEST_F(GroundSound, HardLandingsThumpHitsScaleWithSpeedAndWaterSplashes) {
    VehicleHearing air = rolling(SurfaceKind::Dirt, 10.0f);
    for (WheelContact& w : air.wheels) w.grounded = false;
    air.verticalSpeed = -8.0f;
    for (int f = 0; f < 30; ++f) sound->hear(air, 1.0f / 60);
    EXPECT_EQ(sound->hits()->oneShotCount(), 0u);
    sound->hear(rolling(SurfaceKind::Dirt, 10.0f), 1.0f / 60);
    EXPECT_EQ(sound->hits()->oneShotCount(), 1u) << "a landing at 8 m/s thumps";
    // A gentle drop off a kerb does not.
    air.verticalSpeed = -1.5f;
    for (int f = 0; f < 30; ++f) sound->hear(air, 1.0f / 60);
    sound->hear(rolling(SurfaceKind::Dirt, 10.0f), 1.0f / 60);
    EXPECT_EQ(sound->hits()->oneShotCount(), 1u);

    listen(rolling(SurfaceKind::Dirt, 0.0f));  // stopped: the thump plays out, nothing rolls
    ASSERT_EQ(sound->hits()->oneShotCount(), 0u);
    Collision soft, hard;
    soft.relativeVelocity = {1.0f, 0.0f, 0.0f};
    hard.relativeVelocity = {0.0f, 0.0f, 12.0f};
    sound->onCollisionEnter(soft);
    EXPECT_EQ(sound->hits()->oneShotCount(), 0u) << "a touch is not a hit";
    AudioSystem::get().startCapture(48000);
    sound->onCollisionEnter(hard);
    EXPECT_EQ(sound->hits()->oneShotCount(), 1u);
    seconds(0.5);
    const double hardLevel = rmsOf(channelOf(AudioSystem::get().stopCapture(), 2, 0));
    Collision middling;
    middling.relativeVelocity = {0.0f, 5.0f, 0.0f};
    seconds(0.2);
    AudioSystem::get().startCapture(48000);
    sound->onCollisionEnter(middling);
    seconds(0.5);
    const double middlingLevel = rmsOf(channelOf(AudioSystem::get().stopCapture(), 2, 0));
    EXPECT_GT(hardLevel, 2.0 * middlingLevel);
    EXPECT_GT(middlingLevel, 0.0);

    VehicleHearing ford = rolling(SurfaceKind::Gravel, 6.0f);
    for (WheelContact& w : ford.wheels) w.inWater = true, w.waterDepth = 0.3f;
    const size_t before = sound->hits()->oneShotCount();
    sound->hear(ford, 1.0f / 60);
    EXPECT_EQ(sound->hits()->oneShotCount(), before + 1) << "the splash into the ford";
    sound->hear(ford, 1.0f / 60);
    EXPECT_EQ(sound->hits()->oneShotCount(), before + 1) << "one splash, then wading";
    EXPECT_GT(sound->wading()->volume(), 0.3f);
}

}  // namespace
}  // namespace br
