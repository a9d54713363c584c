#pragma once
// The on-screen driving controls every driving scene shows: a steering wheel or left and right arrows
// (as the control scheme says), gas and brake pedals, the handbrake and the horn. Each is a dark shape
// with a light outline and an icon, so it reads on snow as well as on sand; their size and opacity are
// the player's touch settings.
//
// Careful: the controls are images of no button, so the window hands presses on them to Input, where
// the car input reads them.

namespace br {

class CarInput;
class GameObject;

struct TouchControls {
    GameObject* gas = nullptr;
    GameObject* brake = nullptr;
    GameObject* handbrake = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* wheel = nullptr;
    /// Null unless asked for.
    GameObject* horn = nullptr;
};

/// Builds the controls as children of `controls` (a full-screen widget the caller owns and may hide):
/// "gasButton", "brakeButton", "handbrakeButton", "leftButton", "rightButton", "steeringWheel" and, with
/// `horn`, "hornBtn"; hands them to `input` when it is given. The steering objects of the schemes not
/// chosen start hidden; the car input keeps them in step with the setting afterwards.
TouchControls buildTouchControls(GameObject* controls, CarInput* input, bool horn = false);

struct WalkStick {
    GameObject* base = nullptr;
    GameObject* thumb = nullptr;
};

/// The on-foot stick, "moveStick", at the bottom left of `parent`: a round base in the controls' look and
/// "Thumb", the knob that follows the touch (its foot controller moves it).
WalkStick buildWalkStick(GameObject* parent);

/// How far up from the bottom of the screen (reference pixels) the steering of the chosen scheme reaches
/// at the chosen size: what a widget on the left must keep above. 0 for tilt, which shows none.
float steeringControlsTop();

}  // namespace br
