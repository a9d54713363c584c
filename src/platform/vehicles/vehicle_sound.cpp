/*
 * Synthesises the vehicle's clips from noise and sines, then mixes them by what the wheels and
 * body report. start() creates the fixed loops and the one-shot source, while rolling loops appear
 * when a surface is first heard. update() gathers a VehicleHearing from the car and passes it to
 * hear(), which a game without a car handle calls itself. hear() sets volumes and pitches and
 * remembers air time, wetness and vertical speed for the next call, so it must run once per frame.
 * Collisions play their hit separately, through the same one-shot source.
 */
#include "platform/vehicles/vehicle_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/audio/audio_dsp.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/wheel_controller.h"

namespace br {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = std::numbers::pi;

using dsp::Noise;

struct LowPass : dsp::LowPass {
    explicit LowPass(double hz) : dsp::LowPass(hz, kRate) {}
};
struct BandPass : dsp::BandPass {
    BandPass(double hz, double q) : dsp::BandPass(hz, q, kRate) {}
};

// Rounds down to whole samples: 0.15 s is 3307.
size_t count(double seconds) { return static_cast<size_t>(seconds * kRate); }

AudioClipPtr finishLoop(std::string name, std::vector<float> samples, size_t fade, float peak) {
    return dsp::seamlessLoop(std::move(name), std::move(samples), kRate, fade, peak);
}

AudioClipPtr finishShot(std::string name, std::vector<float> samples, float peak) {
    return dsp::softShot(std::move(name), std::move(samples), kRate, peak);
}

// Grains: short bursts of band-passed noise at random moments, `perSecond` on average.
void addGrains(std::vector<float>& out, Noise& rnd, double perSecond, double hz, double q,
               double grainSeconds, float level) {
    const size_t grain = std::max<size_t>(8, count(grainSeconds));
    // The chance that a grain starts at any one sample: 700 per second gives 700 / 22050, about
    // 0.032. Grains may overlap, and they add up.
    const double chance = perSecond / kRate;
    // Stops where a whole grain no longer fits, which is why the inner loop needs no bounds check.
    for (size_t at = 0; at + grain < out.size(); ++at) {
        if (rnd.unit() >= chance) continue;
        // A new filter for each grain, so no ringing carries over from the one before. The centre
        // varies about hz: a draw of 0.5 gives hz itself.
        BandPass bp(hz * (0.7 + 0.6 * rnd.unit()), q);
        const float amp = level * (0.3f + 0.7f * rnd.unit());
        for (size_t i = 0; i < grain; ++i) {
            // Falls to e^-5, under 1 % of the start, by the last sample, so the cut-off is not
            // heard as a click.
            const float env = std::exp(-5.0f * static_cast<float>(i) / static_cast<float>(grain));
            out[at + i] += amp * env * bp.run(rnd.next());
        }
    }
}

// Mud: bubbles, each a decaying sine whose pitch rises as it bursts.
void addBubbles(std::vector<float>& out, Noise& rnd, double perSecond, float level) {
    const double chance = perSecond / kRate;
    for (size_t at = 0; at < out.size(); ++at) {
        if (rnd.unit() >= chance) continue;
        const double f0 = 70.0 + 150.0 * rnd.unit(), len = 0.04 + 0.06 * rnd.unit();
        const size_t n = count(len);
        double phase = 0.0;
        // Unlike a grain, a bubble may start close to the end and is cut there.
        for (size_t i = 0; i < n && at + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The phase is summed step by step because the frequency changes on the way: from f0
            // to 3.5 x f0, say 100 to 350 Hz. Multiplying the momentary frequency by t instead
            // would bend the pitch wrongly.
            phase += 2.0 * kPi * f0 * (1.0 + 2.5 * t / len) / kRate;
            // The half sine makes the bubble start and end at zero, without clicks.
            const double env = std::sin(kPi * t / len) * std::exp(-3.0 * t / len);
            out[at + i] += static_cast<float>(level * env * std::sin(phase));
        }
    }
}

// Builds the rolling loop of one surface: a bed of filtered noise, then grains or bubbles added on
// top. The buffer is longer than the 2 s loop by the fade that finishLoop blends with.
AudioClipPtr makeRoll(SurfaceKind kind) {
    const size_t fade = count(0.15);
    std::vector<float> s(count(2.0) + fade, 0.0f);
    // The seed depends on the surface alone, giving each its own noise.
    Noise rnd(101u + static_cast<uint32_t>(kind) * 7919u);
    // Bands of the same noise: a rumble, a dull low hush, a middle and the hiss above 4 kHz; each low
    // pass is two poles, so what it leaves out stays out.
    LowPass r1(120.0), r2(120.0), l1(550.0), l2(550.0), m1(1800.0), m2(1800.0), a1(4000.0), a2(4000.0);
    // Adds the bed to s. The narrower a band, the less of the noise it keeps, hence the larger
    // fixed gains on the low ones. The filters carry their state from sample to sample, so they
    // run even for a band whose level is 0.
    auto noiseBed = [&](float rumbleLevel, float lowLevel, float midLevel, float hissLevel) {
        for (float& v : s) {
            const float n = rnd.next();
            const float rumble = r2.run(r1.run(n)), low = l2.run(l1.run(n)), mid = m2.run(m1.run(n));
            // What the 4 kHz low pass removes from the noise is the hiss.
            const float hiss = n - a2.run(a1.run(n));
            v += rumbleLevel * rumble * 8.0f + lowLevel * low * 3.0f + midLevel * (mid - low) * 1.5f +
                 hissLevel * hiss;
        }
    };
    // There is no default: a surface kind added to the enum needs its own case, or its buffer
    // stays all zero.
    switch (kind) {
        case SurfaceKind::Asphalt:  // a steady hiss over a faint road rumble
            noiseBed(0.15f, 0.0f, 0.1f, 1.0f);
            break;
        case SurfaceKind::Gravel:  // crunch: dense stones in the middle over a rumble
            noiseBed(0.1f, 0.05f, 0.25f, 0.05f);
            addGrains(s, rnd, 700.0, 1100.0, 3.0, 0.005, 3.0f);
            addGrains(s, rnd, 200.0, 2400.0, 3.0, 0.003, 1.5f);
            break;
        case SurfaceKind::Dirt:  // a low rumble with a few stones
            noiseBed(0.6f, 0.5f, 0.15f, 0.0f);
            addGrains(s, rnd, 50.0, 900.0, 2.5, 0.006, 1.0f);
            break;
        case SurfaceKind::Grass:  // a soft swish
            noiseBed(0.15f, 0.3f, 0.5f, 0.15f);
            break;
        case SurfaceKind::Sand:  // a dull hush, nothing sharp
            noiseBed(0.2f, 1.0f, 0.0f, 0.0f);
            break;
        case SurfaceKind::Snow:  // a hush with a squeak now and then
            noiseBed(0.1f, 0.8f, 0.3f, 0.02f);
            addGrains(s, rnd, 90.0, 1300.0, 6.0, 0.015, 1.2f);
            break;
        case SurfaceKind::Mud:  // squelch: bubbles in a wet rumble
            noiseBed(0.8f, 0.15f, 0.0f, 0.0f);
            addBubbles(s, rnd, 22.0, 1.6f);
            break;
        case SurfaceKind::Ice:  // barely a whisper
            noiseBed(0.05f, 0.0f, 0.05f, 0.4f);
            break;
    }
    return finishLoop("roll " + std::string(surfaceOf(kind).name), std::move(s), fade, 0.6f);
}

AudioClipPtr makeSkid() {
    const size_t fade = count(0.1);
    std::vector<float> s(count(1.5) + fade);
    Noise rnd(77);
    BandPass scream(1300.0, 6.0);
    LowPass wobble(3.0);
    double p1 = 0.0, p2 = 0.0;
    for (float& v : s) {
        const double w = wobble.run(rnd.next()) * 8.0;  // slow random pitch wander
        // Both tones take the same wander and so keep their ratio: w = 1 lifts 980 Hz to 1009.4
        // and 1520 to 1565.6.
        p1 += 2.0 * kPi * 980.0 * (1.0 + 0.03 * w) / kRate;
        p2 += 2.0 * kPi * 1520.0 * (1.0 + 0.03 * w) / kRate;
        v = static_cast<float>(0.5 * std::sin(p1) + 0.25 * std::sin(p2) + 1.2 * scream.run(rnd.next()));
    }
    return finishLoop("skid", std::move(s), fade, 0.6f);
}

AudioClipPtr makeWind() {
    const size_t fade = count(0.5);
    std::vector<float> s(count(4.0) + fade);
    Noise rnd(31);
    LowPass body(450.0), gust(0.6);
    BandPass whistle(900.0, 2.0);
    for (float& v : s) {
        const float n = rnd.next();
        // The slow noise is small after so low a filter, so it is amplified and then clamped: the
        // gust gain stays within 0.4 to 1.
        const float g = 0.7f + 0.3f * std::clamp(gust.run(rnd.next()) * 25.0f, -1.0f, 1.0f);
        v = g * (body.run(n) * 2.5f + 0.4f * whistle.run(n));
    }
    return finishLoop("wind", std::move(s), fade, 0.6f);
}

AudioClipPtr makeWade() {
    const size_t fade = count(0.2);
    std::vector<float> s(count(2.0) + fade, 0.0f);
    Noise rnd(57);
    LowPass wash(900.0), swell(2.0);
    for (float& v : s)
        v = wash.run(rnd.next()) * (0.6f + 0.4f * std::clamp(swell.run(rnd.next()) * 20.0f, -1.0f, 1.0f));
    // Must follow the loop above, which assigns the samples and would wipe out bubbles added
    // earlier.
    addBubbles(s, rnd, 30.0, 0.5f);
    return finishLoop("wading", std::move(s), fade, 0.5f);
}

AudioClipPtr makeThump() {
    std::vector<float> s(count(0.3));
    Noise rnd(13);
    LowPass thud(300.0);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch drops in a straight line from 90 Hz to 35 Hz over the 0.3 s: 62.5 Hz halfway.
        phase += 2.0 * kPi * (90.0 - 55.0 * t / 0.3) / kRate;
        const double env = std::exp(-t / 0.07);
        s[i] = static_cast<float>(env * (std::sin(phase) + 0.6 * thud.run(rnd.next())));
    }
    return finishShot("thump", std::move(s), 0.8f);
}

AudioClipPtr makeHit() {
    std::vector<float> s(count(0.5));
    Noise rnd(19);
    LowPass crunch(2500.0);
    const double partials[3] = {317.0, 519.0, 841.0};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double ring = 0.0;
        // Higher partials die away faster, as in struck metal: their time constants are 0.12, 0.09
        // and 0.06 s.
        for (int k = 0; k < 3; ++k)
            ring += std::sin(2.0 * kPi * partials[k] * t) * std::exp(-t / (0.12 - 0.03 * k));
        const double bang = crunch.run(rnd.next()) * std::exp(-t / 0.05) * 2.0;
        const double thud = std::sin(2.0 * kPi * 70.0 * t) * std::exp(-t / 0.08);
        s[i] = static_cast<float>(0.35 * ring + bang + 0.8 * thud);
    }
    return finishShot("hit", std::move(s), 0.85f);
}

AudioClipPtr makeSplash() {
    std::vector<float> s(count(0.8), 0.0f);
    Noise rnd(23);
    LowPass body(2500.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Rises from zero within some 10 ms, then decays with a time constant of 0.18 s.
        const double env = (1.0 - std::exp(-t / 0.01)) * std::exp(-t / 0.18);
        s[i] = static_cast<float>(env * body.run(rnd.next()) * 2.0);
    }
    addBubbles(s, rnd, 40.0, 0.3f);
    return finishShot("splash", std::move(s), 0.8f);
}

struct VehicleClips {
    std::array<AudioClipPtr, kSurfaceKindCount> roll;
    AudioClipPtr skid, wind, wade, thump, hit, splash;
};

VehicleClips& clips() {
    VehicleClips& c = Runtime::current().local<VehicleClips>();
    // The skid clip doubles as the mark that the set is made; it is assigned after the rolling
    // clips, so those are there once it is.
    if (!c.skid) {
        // All at once when the first vehicle is made, so no frame of a drive pays for a new surface.
        for (int k = 0; k < kSurfaceKindCount; ++k)
            c.roll[static_cast<size_t>(k)] = makeRoll(static_cast<SurfaceKind>(k));
        c.skid = makeSkid();
        c.wind = makeWind();
        c.wade = makeWade();
        c.thump = makeThump();
        c.hit = makeHit();
        c.splash = makeSplash();
    }
    return c;
}

// Decides between squeal and scrub: a tyre sliding on these surfaces feeds the skid loop, on the
// others it makes the rolling noise louder.
bool hardGround(SurfaceKind k) { return k == SurfaceKind::Asphalt || k == SurfaceKind::Ice; }

constexpr float kFallThump = 3.0f;  // m/s of a landing below which nothing thumps
constexpr float kHitFrom = 2.0f;    // m/s of a hit below which nothing is heard
constexpr float kHitFull = 14.0f;   // m/s of a hit heard at full strength
constexpr float kSkidFrom = 1.2f;   // m/s of sliding before a tyre squeals
constexpr float kSkidFull = 6.0f;

}  // namespace

AudioClipPtr surfaceRollClip(SurfaceKind surface) {
    const int i = std::clamp(static_cast<int>(surface), 0, kSurfaceKindCount - 1);
    return clips().roll[static_cast<size_t>(i)];
}

void VehicleSound::setPlace(AudioSource* s) {
    s->setSpatialBlend(spatialBlend);
    s->setMinDistance(minDistance);
}

// Makes a source that plays from now on at volume 0. hear() only moves volume and pitch, so a
// sound fades in and out without its loop restarting.
AudioSource* VehicleSound::loop(AudioClipPtr clip) {
    auto* s = gameObject()->addComponent<AudioSource>();
    s->loop = true;
    s->playOnAwake = true;
    s->setClip(std::move(clip));
    s->setVolume(0.0f);
    setPlace(s);
    s->play();
    return s;
}

// Creates the source on first use, so a vehicle carries loops just for the surfaces it has rolled
// on. The surface must be in range here, as the index is not clamped.
AudioSource* VehicleSound::rollingFor(SurfaceKind surface) {
    Handle<AudioSource>& h = rolling_[static_cast<size_t>(surface)];
    if (!h) h = loop(surfaceRollClip(surface));
    return h.get();
}

AudioSource* VehicleSound::rolling(SurfaceKind surface) const {
    return rolling_[static_cast<size_t>(std::clamp(static_cast<int>(surface), 0, kSurfaceKindCount - 1))]
        .get();
}

void VehicleSound::start() {
    VehicleClips& c = clips();
    skid_ = loop(c.skid);
    wade_ = loop(c.wade);
    // Without wind the handle stays null and hear() passes over it.
    if (wind) wind_ = loop(c.wind);
    auto* shots = gameObject()->addComponent<AudioSource>();
    shots->playOnAwake = false;
    setPlace(shots);
    hits_ = shots;
}

void VehicleSound::update() {
    CarController* c = car.get();
    // With no car set nothing is heard here, which leaves hear() free for the game to call.
    if (!c) return;
    VehicleHearing now;
    if (Rigidbody* rb = c->body()) {
        const glm::vec3 v = rb->velocity();
        now.speed = glm::length(v);
        now.verticalSpeed = v.y;
    }
    // hear() matches its per-wheel memory by index, so the wheels must come in the same order each
    // frame.
    for (WheelController* w : c->wheels()) now.wheels.push_back(w->contact());
    hear(now, Runtime::current().time().deltaTime);
}

void VehicleSound::hear(const VehicleHearing& now, float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    const float speed = std::isfinite(now.speed) ? std::max(0.0f, now.speed) : 0.0f;
    const size_t n = now.wheels.size();
    // Keeps the memory of known wheels; a wheel that is new starts dry and with no air time.
    airborne_.resize(n, 0.0f);
    wet_.resize(n, false);

    // Rolling: each surface is heard by the share of the wheels on it and how fast they roll; a tyre
    // sliding on loose ground scrubs it louder. Sliding on hard ground squeals instead.
    std::array<float, kSurfaceKindCount> roll{};
    float squeal = 0.0f, wading = 0.0f, landing = 0.0f;
    bool splash = false;
    for (size_t i = 0; i < n; ++i) {
        const WheelContact& w = now.wheels[i];
        const float slide = std::isfinite(w.slideSpeed) ? std::max(0.0f, w.slideSpeed) : 0.0f;
        if (w.grounded) {
            // Full at 20 m/s, in either direction of travel.
            const float rolling = std::clamp(std::fabs(w.groundSpeed) / 20.0f, 0.0f, 1.0f);
            // Sliding at 3.6 m/s gives (3.6 - 1.2) / 4.8 = 0.5.
            const float slid = std::clamp((slide - kSkidFrom) / (kSkidFull - kSkidFrom), 0.0f, 1.0f);
            const size_t k =
                static_cast<size_t>(std::clamp(static_cast<int>(w.surface), 0, kSurfaceKindCount - 1));
            // Dividing by n makes this a share: two of four wheels rolling at 20 m/s on gravel
            // give gravel 0.5. The power lifts slow rolling: 5 m/s counts as about 0.44, not 0.25.
            roll[k] += (std::pow(rolling, 0.6f) + (hardGround(w.surface) ? 0.0f : 0.8f * slid)) / n;
            if (hardGround(w.surface)) squeal = std::max(squeal, slid);
            // Takes the vertical speed of the previous call, since the ground may already have
            // slowed the body in this one. Hops of 0.25 s or less do not count, and the air time
            // must be read before it is reset below.
            if (airborne_[i] > 0.25f) landing = std::max(landing, -lastVertical_);
            airborne_[i] = 0.0f;
        } else {
            airborne_[i] += dt;
        }
        if (w.inWater) {
            // Water 0.2 m deep gives 0.5; the shallowest still gives 0.2.
            wading = std::max(wading, std::clamp(w.waterDepth / 0.4f, 0.2f, 1.0f));
            // Only the step from dry to wet splashes, so this must come before wet_ is updated.
            if (!wet_[i] && speed > 2.5f) splash = true;
        }
        wet_[i] = w.inWater;
    }
    const float pitch = 0.8f + 0.5f * std::clamp(speed / 30.0f, 0.0f, 1.0f);
    // Goes over the silent surfaces too: a source left out would keep its last volume after the
    // wheels had moved off that surface. Only an audible surface creates a source.
    for (int k = 0; k < kSurfaceKindCount; ++k) {
        const float v = std::clamp(roll[static_cast<size_t>(k)], 0.0f, 1.5f) * rollingVolume;
        AudioSource* s =
            v > 0.0f ? rollingFor(static_cast<SurfaceKind>(k)) : rolling_[static_cast<size_t>(k)].get();
        if (!s) continue;
        s->setVolume(std::min(1.0f, v));
        s->setPitch(pitch);
    }
    if (AudioSource* s = skid_.get()) {
        s->setVolume(squeal * skidVolume);
        s->setPitch(0.9f + 0.2f * squeal);
    }
    if (AudioSource* s = wade_.get()) s->setVolume(wading * std::clamp(speed / 6.0f, 0.0f, 1.0f) * 0.7f);
    if (AudioSource* s = wind_.get()) {
        // Starts above 4 m/s and is full at 40. At 22 m/s w is 0.5, and the power of 1.5 brings
        // the volume to about 0.35 of windVolume.
        const float w = std::clamp((speed - 4.0f) / 36.0f, 0.0f, 1.0f);
        s->setVolume(windVolume * std::pow(w, 1.5f));
        s->setPitch(0.8f + 0.6f * w);
    }
    if (AudioSource* s = hits_.get()) {
        if (landing > kFallThump)
            s->playOneShot(clips().thump, std::clamp((landing - kFallThump) / 6.0f + 0.25f, 0.0f, 1.0f));
        if (splash) s->playOneShot(clips().splash, std::clamp(speed / 12.0f, 0.3f, 1.0f));
    }
    // Stored last, because the landing above needs the value of the call before.
    lastVertical_ = std::isfinite(now.verticalSpeed) ? now.verticalSpeed : 0.0f;
    // Driving, the engine and the ground come first: the music steps back while the vehicle moves.
    if (musicDuck > 0.0f) AudioSystem::get().duckMusic(musicDuck * std::clamp(speed / 6.0f, 0.0f, 1.0f));
}

void VehicleSound::onCollisionEnter(const Collision& collision) {
    const float speed = glm::length(collision.relativeVelocity);
    AudioSource* s = hits_.get();
    // One hit is one sound: the several contacts of a crash arrive within a few frames.
    const double now = Runtime::current().time().unscaledTime;
    // Hits that are refused do not move lastHit_, so the 0.12 s run from the last hit heard, and a
    // long scrape cannot silence itself for good.
    if (!s || !std::isfinite(speed) || speed < kHitFrom || now - lastHit_ < 0.12) return;
    lastHit_ = now;
    // A hit at 8 m/s plays at (8 - 2) / 12 = 0.5; one just above the threshold still gets 0.08.
    s->playOneShot(clips().hit, std::clamp((speed - kHitFrom) / (kHitFull - kHitFrom), 0.08f, 1.0f));
}

}  // namespace br
