#pragma once
// What the ground and the body of a vehicle sound like: each tyre's rolling noise by the surface under it
// (asphalt hiss, gravel crunch, dirt rumble, grass swish, sand and snow hush, mud squelch, ice whisper),
// the squeal of a tyre sliding on hard ground and the scrub of one sliding on loose ground, a thump when
// it lands hard, a hit scaled by how hard the body strikes something, a splash into water and the wash
// of wading, and the wind rising with speed. Everything is read from the wheels' contact records and the
// body, so the sound answers what the tyres feel, not the scene. The clips are made in code once per
// runtime and shared by every vehicle.

#include <array>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/surface.h"

namespace br {

class CarController;
struct WheelContact;

/// The looping rolling noise of a tyre on `surface` (about 2 s at 22050 Hz, seamless, no DC).
AudioClipPtr surfaceRollClip(SurfaceKind surface);

/// What the vehicle's sound is heard from this frame: its speed and its wheels' contacts.
struct VehicleHearing {
    float speed = 0.0f;          // m/s, the body's
    float verticalSpeed = 0.0f;  // m/s, the body's (negative falling)
    std::vector<WheelContact> wheels;
};

class VehicleSound : public Component {
  public:
    /// Loudness of the rolling noise at speed, of a full skid, of the wind at 40 m/s (0..1).
    float rollingVolume = 0.5f;
    float skidVolume = 0.6f;
    float windVolume = 0.35f;
    /// The wind is heard only from the vehicle the camera rides with (read when the scene starts).
    bool wind = false;
    /// While this vehicle drives, the music is held down by this much (the followed vehicle's does it).
    float musicDuck = 0.0f;
    /// 0 heard alike everywhere, 1 fully positional.
    float spatialBlend = 1.0f;
    float minDistance = 8.0f;
    /// Read every frame when set; otherwise the game hands over what to hear with hear().
    Handle<CarController> car;

    /// Hears one frame of `dt` seconds.
    void hear(const VehicleHearing& now, float dt);

    /// The rolling source of `surface`, once it has been heard (null before).
    AudioSource* rolling(SurfaceKind surface) const;
    AudioSource* skid() const { return skid_.get(); }
    AudioSource* windSource() const { return wind_.get(); }
    AudioSource* wading() const { return wade_.get(); }
    /// The source that plays the one-shot thumps, hits and splashes.
    AudioSource* hits() const { return hits_.get(); }

    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;

  private:
    AudioSource* loop(AudioClipPtr clip);
    AudioSource* rollingFor(SurfaceKind surface);
    void setPlace(AudioSource* s);

    std::array<Handle<AudioSource>, kSurfaceKindCount> rolling_;
    Handle<AudioSource> skid_, wind_, wade_, hits_;
    std::vector<float> airborne_;  // seconds each wheel has been off the ground
    std::vector<bool> wet_;
    float lastVertical_ = 0.0f;
    double lastHit_ = -1.0;  // unscaled game time of the last hit heard
};

}  // namespace br
