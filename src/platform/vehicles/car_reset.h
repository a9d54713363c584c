#pragma once
// Puts a vehicle back on its wheels: after it has lain on its side or roof, or been stuck (the driver
// pushing a pedal and going nowhere, or no wheel touching the ground) for `delay` seconds, or at once on
// R (a gamepad's Y maps to it) or the on-screen button bound to ResetBtn. It stands the vehicle upright
// on the ground where it is, facing the way it faced, or at the last place it stood safely on its wheels
// when the ground there is too steep or missing. A scene may give the button and R a place of its own
// (a race puts the car back at its last checkpoint); being put back on its wheels stays where it is.

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace br {

class CarController;

class CarReset : public Component {
  public:
    /// Seconds upside down or stuck before the vehicle is put back.
    float delay = 3.0f;
    /// Keyboard R (and a gamepad's Y) resets at once; off for vehicles the player does not drive.
    bool keyboard = true;
    /// Where the button and R put the vehicle (world position on the ground there and the flat direction
    /// to face); unset, or answering false, they stand it up where it is.
    std::function<bool(glm::vec3& at, glm::vec3& forward)> resetPlace;
    /// Raised after every reset.
    Event<> resetDone;

    /// Resets now (bound to the on-screen reset button).
    void ResetBtn();
    /// Seconds the vehicle has been upside down or stuck so far (0 while it drives normally).
    float troubleTime() const { return trouble_; }
    int resets() const { return resets_; }

    void start() override;
    void update() override;
    void fixedUpdate() override;

  private:
    CarController* car() const;
    bool placeOnGround(glm::vec3 at, glm::vec3 forward);
    /// Upright where it is (or where it last stood safely), at rest.
    void standUp(bool toOwnPlace);

    float trouble_ = 0.0f;
    float sinceSafe_ = 0.0f;
    bool haveSafe_ = false;
    glm::vec3 safePosition_{0.0f};
    glm::vec3 safeForward_{0.0f, 0.0f, 1.0f};
    int resets_ = 0;
};

}  // namespace br
