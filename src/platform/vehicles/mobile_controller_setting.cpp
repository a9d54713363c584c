/*
 * Keeps the chosen controls in a slot belonging to the current runtime; set writes it and current
 * reads it, so a choice made in one runtime does not show in another.
 */
#include "platform/vehicles/mobile_controller_setting.h"

#include "platform/core/runtime.h"

namespace br {
namespace {

struct SettingState {
    MobileController controller = MobileController::TouchScreen;
};

}  // namespace

MobileController MobileControllerSetting::current() {
    return Runtime::current().local<SettingState>().controller;
}

void MobileControllerSetting::set(MobileController controller) {
    Runtime::current().local<SettingState>().controller = controller;
}

const char* MobileControllerSetting::name(MobileController controller) {
    switch (controller) {
        case MobileController::TouchScreen:
            return "TouchScreen";
        case MobileController::Gyro:
            return "Gyro";
        case MobileController::SteeringWheel:
            return "SteeringWheel";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "TouchScreen";
}

}  // namespace br
