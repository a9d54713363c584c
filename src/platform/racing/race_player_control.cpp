/*
 * Decides each frame who drives the car: the player's input, the AI driver or neither, by enabling
 * at most one of the two. When neither drives, it writes the car's inputs itself to bring it to
 * rest and hold it. A separate component sends out the extra opponent on request.
 */
#include "platform/racing/race_player_control.h"

#include "platform/core/game_object.h"
#include "platform/racing/ai_driver.h"
#include "platform/racing/race_statistics.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"

namespace br {

void RacePlayerControl::update() {
    const auto* stats = getComponent<RaceStatistics>();
    // A vehicle without race statistics is free to drive at once.
    const bool racing = !stats || (stats->canDrive && !stats->finished);
    auto* input = getComponent<CarInput>();
    auto* ai = getComponent<AiDriver>();
    playerDriving_ = racing && !autopilot;
    if (input && input->enabled() != playerDriving_) input->setEnabled(playerDriving_);
    if (ai && ai->enabled() != (racing && autopilot)) ai->setEnabled(racing && autopilot);
    if (playerDriving_ || (racing && autopilot)) return;
    // Held on the grid, or done: hands off, brakes on.
    if (auto* car = getComponent<CarController>()) {
        car->throttleInput = 0.0f;
        car->steerInput = 0.0f;
        const bool rolling = car->forwardSpeed() > 0.5f;
        car->brakeInput = rolling ? 1.0f : 0.0f;
        car->handbrakeInput = rolling ? 0.0f : 1.0f;
    }
}

// With update() no longer running, the flag would otherwise keep its last value.
void RacePlayerControl::onDisable() { playerDriving_ = false; }

void RaceOpponents::activateJeep() {
    if (GameObject* jeep = JeepAi.get()) jeep->setActive(true);
}

}  // namespace br
