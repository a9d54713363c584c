#pragma once
// The engine-sound package: a component that takes an engine rpm and plays a synthesised engine through
// the audio layer. Six looping layers sit on its object: three made at rising rpm (idle, the middle and
// `highRpm`), each once on load (throttle down: harsher, louder) and once off load (coasting: softer,
// burbling). Each layer is pitched from the current rpm; neighbouring rpm layers crossfade as the engine
// revs, and the load crossfades on and off with the throttle. At `limiterRpm` with the throttle down the
// limiter cuts the engine in and out, and a gear change lifts off for a moment, so both are heard.
// Deactivating the object silences it; the game does so when a level ends.

#include <array>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class CarController;

/// A looping engine tone of `rpm` revolutions per minute for an engine of `cylinders` cylinders
/// (4-stroke: it fires rpm / 60 x cylinders / 2 times a second), with its harmonics, combustion noise,
/// an unevenness between the cylinders in strength and timing and, with `rough` (0..1), a harsher,
/// rattlier timbre. `load` (0..1) is how hard the engine works: off load the firings are soft and
/// burble. The clip holds whole engine cycles and has no DC, so it loops without a click. The same
/// arguments give the same samples. Out-of-range values are clamped: rpm to 300..12000, cylinders to
/// 1..12.
AudioClipPtr synthEngineClip(float rpm, int cylinders = 4, float rough = 0.0f, int sampleRate = 22050,
                             float load = 1.0f);

/// What makes one engine sound unlike another.
struct EngineVoice {
    int cylinders = 4;
    /// 0 a smooth petrol engine .. 1 a rattling diesel.
    float roughness = 0.3f;
    /// Scales the whole tone: below 1 a bigger, lower engine.
    float tone = 1.0f;
};

class EngineSound : public Component {
  public:
    static constexpr int kRpmLayers = 3;

    /// Current engine speed in revolutions per minute, set by the game every frame (>= 0).
    float engineRpm = 900.0f;
    /// The rpm the lowest and highest layers are made at; the middle one sits between them.
    float idleRpm = 900.0f;
    float highRpm = 4000.0f;
    /// At or above this with the throttle down the limiter cuts in.
    float limiterRpm = 7000.0f;
    /// Cylinders, roughness and tone of the layers; read when the layers are made (when the scene starts).
    EngineVoice voice;
    /// Loudness at idle and at `highRpm` and above (0..1); below idle it fades with the rpm.
    float idleVolume = 0.4f;
    float fullVolume = 1.0f;
    /// 0 heard alike everywhere, 1 fully positional.
    float spatialBlend = 0.0f;
    /// Metres within which a positional engine is heard at full volume.
    float minDistance = 1.0f;
    /// Throttle, 0..1, set by the game every frame unless `car` is set.
    float throttle = 0.0f;
    /// When set, the throttle, the gear changes and the limiter's rpm are read from this vehicle.
    Handle<CarController> car;

    /// The layer made at rpm layer `index` (0 idle .. kRpmLayers - 1 high), on or off load.
    AudioSource* layer(int index, bool onLoad) const;
    /// The limiter is cutting in (the rpm sits at `limiterRpm` with the throttle down).
    bool limiting() const { return limiting_; }
    /// How much the engine is heard working, 0 off load .. 1 on load, after the lift of a gear change.
    float load() const { return load_; }

    void start() override;
    void update() override;

  private:
    void apply(float dt);
    std::array<Handle<AudioSource>, kRpmLayers * 2> layers_;
    std::array<float, kRpmLayers> layerRpm_{};
    float load_ = 0.0f;
    float limiterClock_ = 0.0f;
    bool limiting_ = false;
    float lift_ = 0.0f;  // seconds of a gear change's lift still to come
    int lastGear_ = 0;
    float lastRpm_ = -1.0f;
    bool warned_ = false;
};

}  // namespace br
