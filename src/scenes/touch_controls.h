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

/// Builds the controls under `controls` (a widget filling the screen): "gasButton", "brakeButton",
/// "handbrakeButton", "leftButton", "rightButton", "steeringWheel" and "hornBtn", and hands them to
/// `input` when it is set; the horn only `withHorn`. Returns the horn's object (owned by the scene), or
/// null without one.
GameObject* buildTouchDriveControls(GameObject* controls, CarInput* input, bool withHorn = true);

}  // namespace br
