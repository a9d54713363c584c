#include "platform/vehicles/engine_sound.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/vehicles/car_controller.h"

namespace br {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Loudness and timing of each firing in the engine cycle: no engine fires quite evenly.
constexpr float kUneven[12] = {1.0f,  0.86f, 0.95f, 0.8f,  0.97f, 0.9f,
                               0.84f, 1.0f,  0.88f, 0.93f, 0.82f, 0.96f};
constexpr float kLate[12] = {0.0f, 0.6f, -0.4f, 0.9f, -0.7f, 0.2f, -0.9f, 0.5f, -0.2f, 0.8f, -0.5f, 0.3f};

// The limiter cuts the ignition this long in every period.
constexpr float kLimiterPeriod = 0.075f, kLimiterCut = 0.03f;
constexpr float kShiftLift = 0.18f;  // s a gear change is heard off load
constexpr float kLoadGlide = 0.08f;  // s for the load to follow the throttle

float hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return static_cast<float>(x) / 4294967295.0f;
}

}  // namespace

AudioClipPtr synthEngineClip(float rpm, int cylinders, float rough, int sampleRate, float load) {
    rpm = std::isfinite(rpm) ? std::clamp(rpm, 300.0f, 12000.0f) : 900.0f;
    cylinders = std::clamp(cylinders, 1, 12);
    rough = std::isfinite(rough) ? std::clamp(rough, 0.0f, 1.0f) : 0.0f;
    load = std::isfinite(load) ? std::clamp(load, 0.0f, 1.0f) : 1.0f;
    sampleRate = std::clamp(sampleRate, AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate);
    const double firingHz = rpm / 60.0 * cylinders / 2.0;
    // A whole number of samples per firing on average, so the cycle repeats exactly; each firing comes a
    // little early or late (the cylinders are not quite alike), which makes the lumpy, engine-like part.
    const int period = std::max(4, static_cast<int>(std::lround(sampleRate / firingHz)));
    const int cycle = period * cylinders;
    std::vector<int> starts(static_cast<size_t>(cylinders) + 1);
    for (int k = 0; k < cylinders; ++k) {
        const double late = cylinders > 1 ? kLate[k] * (0.02 + 0.05 * rough) * period : 0.0;
        starts[static_cast<size_t>(k)] = k == 0 ? 0 : static_cast<int>(std::lround(k * period + late));
    }
    starts[static_cast<size_t>(cylinders)] = cycle;
    const int cycles = std::max(1, static_cast<int>(std::ceil(0.5 * sampleRate / cycle)));  // about 0.5 s
    std::vector<float> samples(static_cast<size_t>(cycle) * static_cast<size_t>(cycles));
    // Harmonics of the firing rate up to well under the clip's Nyquist, even after the layer is pitched up.
    const int harmonics = std::clamp(static_cast<int>(sampleRate * 0.2 / firingHz), 1, 10);
    const double slope = 2.0 - 0.8 * load - 0.4 * rough;  // fall-off of the harmonics: 1/h^slope
    uint32_t noise = 0x9e3779b9u;
    for (int c = 0; c < cycles; ++c) {
        for (int k = 0; k < cylinders; ++k) {
            const int from = starts[static_cast<size_t>(k)], to = starts[static_cast<size_t>(k) + 1];
            const int len = std::max(1, to - from);
            const float strength = 1.0f - (1.0f - kUneven[k]) * (0.5f + rough);
            // Off load a few firings misfire softly or pop: the burble of a lifted throttle.
            const float firingId = hash01(static_cast<uint32_t>(c * 16 + k) * 2654435761u);
            const float offPop = firingId > 0.8f ? 1.6f : firingId < 0.25f ? 0.35f : 0.8f;
            const float punch = load + (1.0f - load) * offPop * 0.5f;
            for (int i = 0; i < len; ++i) {
                const double phase = static_cast<double>(i) / len;  // 0..1 through this firing
                double tone = 0.0;
                for (int h = 1; h <= harmonics; ++h)
                    tone += std::sin(kTwoPi * h * phase) / std::pow(static_cast<double>(h), slope);
                // Each firing is a pulse that decays through its period; on load it hits harder.
                const double pulse = std::exp(-(3.0 + 2.0 * (1.0 - load)) * phase);
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                const double hiss = (static_cast<double>(noise) / 4294967295.0 * 2.0 - 1.0);
                const double combustion = hiss * pulse * pulse * (0.12 + 0.35 * rough) * (0.4 + 0.6 * load);
                const double s = strength * punch * (tone * (0.35 + 0.65 * pulse) + combustion);
                samples[static_cast<size_t>(c * cycle + from + i)] = static_cast<float>(s);
            }
        }
    }
    // No DC (the pulses are one-sided), and a fixed peak so every layer sits at the same level.
    double mean = 0.0;
    for (float s : samples) mean += s;
    mean /= static_cast<double>(samples.size());
    float peak = 0.0f;
    for (float& s : samples) {
        s = static_cast<float>(s - mean);
        peak = std::max(peak, std::fabs(s));
    }
    const float scale = peak > 0.0f ? 0.7f / peak : 0.0f;
    for (float& s : samples) s *= scale;
    std::string name =
        "engine " + std::to_string(static_cast<int>(rpm)) + " rpm" + (load > 0.5f ? "" : " off");
    return AudioClip::create(std::move(name), std::move(samples), sampleRate);
}

AudioSource* EngineSound::layer(int index, bool onLoad) const {
    if (index < 0 || index >= kRpmLayers) return nullptr;
    return layers_[static_cast<size_t>(index * 2 + (onLoad ? 1 : 0))].get();
}

void EngineSound::start() {
    const float idle = std::max(300.0f, std::isfinite(idleRpm) ? idleRpm : 900.0f);
    const float top = std::max(idle * 1.5f, std::isfinite(highRpm) ? highRpm : 4000.0f);
    layerRpm_ = {idle, std::sqrt(idle * top), top};
    const float tone = std::isfinite(voice.tone) ? std::clamp(voice.tone, 0.3f, 2.0f) : 1.0f;
    for (int i = 0; i < kRpmLayers; ++i)
        for (int on = 0; on < 2; ++on) {
            auto* s = gameObject()->addComponent<AudioSource>();
            s->loop = true;
            s->playOnAwake = true;  // plays again whenever the object comes back
            // The tone scales the rpm a layer is made at; the pitch then maps engine rpm onto it.
            s->setClip(synthEngineClip(layerRpm_[static_cast<size_t>(i)] * tone, voice.cylinders,
                                       voice.roughness, 22050, on ? 1.0f : 0.0f));
            s->setVolume(0.0f);
            s->play();
            layers_[static_cast<size_t>(i * 2 + on)] = s;
        }
    apply(0.0f);
}

void EngineSound::update() { apply(Runtime::current().time().deltaTime); }

void EngineSound::apply(float dt) {
    for (const auto& h : layers_)
        if (!h) return;
    float rpm = engineRpm;
    if (!std::isfinite(rpm) || rpm < 0.0f) {
        if (!warned_) Log::error("engine sound on " + gameObject()->name() + ": rpm must be finite and >= 0");
        warned_ = true;
        rpm = 0.0f;
    }
    dt = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.25f) : 0.0f;
    float pedal = std::isfinite(throttle) ? std::clamp(throttle, 0.0f, 1.0f) : 0.0f;
    float limit = std::isfinite(limiterRpm) ? limiterRpm : 7000.0f;
    if (CarController* c = car.get()) {
        pedal = std::clamp(c->throttleInput, 0.0f, 1.0f);
        limit = std::min(limit, c->drivetrain.engine.limiterRpm);
        const int gear = c->gear();
        if (gear != lastGear_ && lastGear_ > 0 && gear > 0) lift_ = kShiftLift;
        lastGear_ = gear;
    } else if (lastRpm_ > 0.0f && rpm < lastRpm_ * 0.88f && pedal > 0.3f) {
        lift_ = kShiftLift;  // a sudden drop with the throttle down: a gear change
    }
    lastRpm_ = rpm;
    lift_ = std::max(0.0f, lift_ - dt);

    // The limiter: cut and back, several times a second, while the engine sits at it on the throttle.
    limiting_ = pedal > 0.5f && rpm >= limit * 0.985f;
    bool cut = false;
    if (limiting_) {
        limiterClock_ = std::fmod(limiterClock_ + dt, kLimiterPeriod);
        cut = limiterClock_ < kLimiterCut;
    } else {
        limiterClock_ = 0.0f;
    }
    const float wanted = (cut || lift_ > 0.0f) ? 0.0f : pedal;
    load_ = dt > 0.0f ? load_ + (wanted - load_) * std::min(1.0f, dt / kLoadGlide) : wanted;
    if (cut) load_ = 0.0f;  // the cut is heard at once; the mixer glides it by a few milliseconds

    const float idle = layerRpm_[0], top = layerRpm_[kRpmLayers - 1];
    // 0 at idle, 1 at the high layer's rpm, for the loudness.
    const float t = std::clamp((rpm - idle) / (top - idle), 0.0f, 1.0f);
    float loudness = (idleVolume + (fullVolume - idleVolume) * t) * std::min(1.0f, rpm / idle);
    loudness *= 0.7f + 0.3f * load_;
    if (cut) loudness *= 0.6f;
    // Where the rpm sits between the layers, on a log scale (each layer covers a ratio of rpm).
    const float at = rpm > 0.0f ? std::clamp(std::log(rpm / idle) / std::log(top / idle) * (kRpmLayers - 1),
                                             0.0f, static_cast<float>(kRpmLayers - 1))
                                : 0.0f;
    for (int i = 0; i < kRpmLayers; ++i) {
        const float d = std::fabs(at - static_cast<float>(i));
        // Equal-power crossfade between neighbours.
        const float w = d < 1.0f ? std::cos(d * 1.5707963f) : 0.0f;
        const float pitch = rpm / layerRpm_[static_cast<size_t>(i)];
        for (int on = 0; on < 2; ++on) {
            AudioSource* s = layers_[static_cast<size_t>(i * 2 + on)].get();
            const float share = on ? std::sqrt(load_) : std::sqrt(1.0f - load_);
            s->setPitch(pitch);
            s->setVolume(std::clamp(loudness * w * share, 0.0f, 1.0f));
            s->setSpatialBlend(spatialBlend);
            s->setMinDistance(minDistance);
        }
    }
}

}  // namespace br
