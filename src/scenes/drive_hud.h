#pragma once
// The driver's readouts in a driving level: the gear (R, N, 1...), the engine speed as a number and a
// bar that fills towards the limiter, and a reverse marker shown while reverse is in.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class CarController;
class GameObject;
class Image;
class Text;

class DriveHud : public Component {
  public:
    Handle<CarController> car;
    /// "R", "N" or the gear's number.
    Handle<Text> gearText;
    /// "<rpm> rpm", to the nearest 100.
    Handle<Text> rpmText;
    /// Fills with engine speed over the limiter's.
    Handle<Image> rpmBar;
    /// Active while reverse gear is in.
    Handle<GameObject> reverseMarker;

    void update() override;
};

/// Reference pixels kept clear at the top and bottom of the screen's centre, where the small banners
/// show while driving (320 x 50 on a phone held upright: 640 x 100 on the 1280 x 720 canvas, plus a gap).
inline constexpr float kBannerClearance = 110.0f;

/// Builds the readouts under `hud` (gear beside the speed readout, engine speed on its other side, the
/// reverse marker above it) and a DriveHud on `hud` that keeps them up to date for `car`.
DriveHud* buildDriveHud(GameObject* hud, CarController* car);

}  // namespace br
