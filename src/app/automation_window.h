#pragma once
// The automation driver's window: every frame the driver runs is drawn in a real window, as the player
// would see it, and the protocol's "screenshot" writes the last one. Input comes from the driver only.

#include <memory>

#include "app/automation.h"
#include "app/window_runner.h"

namespace br {

/// A window of `options`' size for `runtime` (which must outlive it); null when none can open here (the
/// reason is logged).
std::unique_ptr<AutomationFrontEnd> openAutomationWindow(Runtime& runtime, const WindowOptions& options);

}  // namespace br
