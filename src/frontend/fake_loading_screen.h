#pragma once
// The loading bar without a scene load: it fills over 5 s of game time and then activates `Screen`.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace br {

class FakeLoadingScreen : public Component {
  public:
    /// The bar (fill 0 to 1).
    Handle<Image> filBar;
    /// Object activated when the bar is full.
    Handle<GameObject> Screen;
    /// `Screen` has been activated (at most once per instance).
    bool oneTime = false;
    /// The 85 % mark has been passed.
    bool medium = false;

    void onEnable() override;
    void update() override;
};

}  // namespace br
