#pragma once
// The engine-sound package: a component that takes an engine rpm and plays a synthesised engine tone
// through the audio layer. Two looping layers sit on its object: a low one made at idle and a high one
// made at `highRpm`; each is pitched from the current rpm and they crossfade as the engine revs up.
// Deactivating the object silences it; the game does so when a level ends.

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace br {

class AudioSource;

/// A looping engine tone of `rpm` revolutions per minute for an engine of `cylinders` cylinders
/// (4-stroke: it fires rpm / 60 x cylinders / 2 times a second), with its harmonics, a slight unevenness
/// between the cylinders and, with `rough` (0..1), a harsher, buzzier timbre. The clip holds whole engine
/// cycles, so it loops without a click. The same arguments give the same samples. Out-of-range values are
/// clamped: rpm to 300..12000, cylinders to 1..12.
AudioClipPtr synthEngineClip(float rpm, int cylinders = 4, float rough = 0.0f, int sampleRate = 22050);

class EngineSound : public Component {
  public:
    /// Current engine speed in revolutions per minute, set by the game every frame (>= 0).
    float engineRpm = 900.0f;
    /// The rpm the two layers were made at; the high layer takes over towards `highRpm`.
    float idleRpm = 900.0f;
    float highRpm = 4000.0f;
    int cylinders = 4;
    /// Loudness at idle and at `highRpm` and above (0..1); below idle it fades with the rpm.
    float idleVolume = 0.4f;
    float fullVolume = 1.0f;
    /// 0 heard alike everywhere, 1 fully positional.
    float spatialBlend = 0.0f;

    AudioSource* lowLayer() const;
    AudioSource* highLayer() const;

    void awake() override;
    void update() override;

  private:
    void apply();
    Handle<AudioSource> low_, high_;
    bool warned_ = false;
};

}  // namespace br
