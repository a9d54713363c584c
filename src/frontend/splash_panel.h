#pragma once
// The splash scene's panel: moves on to the main menu after a fixed time.

#include "platform/core/component.h"

namespace br {

class SplashPanel : public Component {
  public:
    /// Game seconds the splash stays before the main menu loads.
    static constexpr double kSplashSeconds = 10.0;

    void start() override;

  private:
    Routine loadMainMenu();
};

}  // namespace br
