#include "platform/vehicles/engine_sound.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace br {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Loudness of each firing in the engine cycle: no engine fires quite evenly.
constexpr float kUneven[12] = {1.0f,  0.86f, 0.95f, 0.8f,  0.97f, 0.9f,
                               0.84f, 1.0f,  0.88f, 0.93f, 0.82f, 0.96f};

}  // namespace

AudioClipPtr synthEngineClip(float rpm, int cylinders, float rough, int sampleRate) {
    rpm = std::isfinite(rpm) ? std::clamp(rpm, 300.0f, 12000.0f) : 900.0f;
    cylinders = std::clamp(cylinders, 1, 12);
    rough = std::isfinite(rough) ? std::clamp(rough, 0.0f, 1.0f) : 0.0f;
    sampleRate = std::clamp(sampleRate, AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate);
    double firingHz = rpm / 60.0 * cylinders / 2.0;
    // A whole number of samples per firing, so that every harmonic repeats exactly with the cycle.
    int period = std::max(2, static_cast<int>(std::lround(sampleRate / firingHz)));
    int cycle = period * cylinders;
    int cycles = std::max(1, static_cast<int>(std::ceil(0.5 * sampleRate / cycle)));  // about half a second
    std::vector<float> samples(static_cast<size_t>(cycle) * static_cast<size_t>(cycles));
    const int harmonics = 6;
    for (size_t i = 0; i < samples.size(); ++i) {
        int inCycle = static_cast<int>(i % static_cast<size_t>(cycle));
        int firing = inCycle / period;
        double phase = static_cast<double>(inCycle % period) / period;  // 0..1 through one firing
        double s = 0.0;
        for (int h = 1; h <= harmonics; ++h) {
            // Smooth hum falls off as 1/h^2; roughness lifts the upper harmonics towards 1/h.
            double amp = (1.0 - rough) / (h * h) + rough / h;
            s += amp * std::sin(kTwoPi * h * phase);
        }
        // Each firing is a pulse that decays through its period.
        double pulse = 0.55 + 0.45 * std::exp(-4.0 * phase);
        samples[i] = static_cast<float>(0.45 * s * pulse * kUneven[firing]);
    }
    std::string name = "engine " + std::to_string(static_cast<int>(rpm)) + " rpm";
    return AudioClip::create(std::move(name), std::move(samples), sampleRate);
}

AudioSource* EngineSound::lowLayer() const { return low_.get(); }
AudioSource* EngineSound::highLayer() const { return high_.get(); }

void EngineSound::awake() {
    auto layer = [this](float rpm, float rough) {
        auto* s = gameObject()->addComponent<AudioSource>();
        s->loop = true;
        s->playOnAwake = true;  // plays again whenever the object comes back
        s->setClip(synthEngineClip(rpm, cylinders, rough));
        s->setVolume(0.0f);
        s->play();
        return s;
    };
    low_ = layer(idleRpm, 0.0f);
    high_ = layer(highRpm, 0.6f);
    apply();
}

void EngineSound::update() { apply(); }

void EngineSound::apply() {
    AudioSource* low = low_.get();
    AudioSource* high = high_.get();
    if (!low || !high) return;
    float rpm = engineRpm;
    if (!std::isfinite(rpm) || rpm < 0.0f) {
        if (!warned_) Log::error("engine sound on " + gameObject()->name() + ": rpm must be finite and >= 0");
        warned_ = true;
        rpm = 0.0f;
    }
    float idle = std::max(1.0f, idleRpm);
    float top = std::max(idle + 1.0f, highRpm);
    // 0 at idle, 1 at the high layer's rpm.
    float t = std::clamp((rpm - idle) / (top - idle), 0.0f, 1.0f);
    float loudness = (idleVolume + (fullVolume - idleVolume) * t) * std::min(1.0f, rpm / idle);
    low->setPitch(rpm / idle);
    high->setPitch(rpm / top);
    low->setVolume(loudness * (1.0f - t));
    high->setVolume(loudness * t);
    low->setSpatialBlend(spatialBlend);
    high->setSpatialBlend(spatialBlend);
}

}  // namespace br
