#pragma once
// What game code says to and reads about gamepads, without knowing the window's library: rumble requests
// (taken by the window and passed to every pad that can rumble), the stick's dead zone, the steering
// sensitivity, and how many pads are connected. Per runtime, like Input.

namespace br {

class Gamepad {
  public:
    /// Asks the pads to rumble at `strength` (0..1) for `seconds` (at most 2); a stronger request than the
    /// one still waiting replaces it.
    static void rumble(float strength, float seconds);
    /// The waiting request, cleared by taking it (the window, once a frame); false when there is none.
    static bool takeRumble(float& strength, float& seconds);

    /// Share of the stick's travel that reads as centred, 0..0.9 (0.2 by default).
    static float deadZone();
    static void setDeadZone(float share);
    /// Steering response to the stick, 0.5 (gentle near the centre) .. 2 (quick); 1 is linear.
    static float steerSensitivity();
    static void setSteerSensitivity(float sensitivity);
    /// Shapes a steering axis value (-1..1) by the sensitivity.
    static float shapeSteering(float axis);

    /// Pads connected now (the window keeps it up to date).
    static int connected();
    static void setConnected(int count);
};

}  // namespace br
