#pragma once
// The tuning panel of the garage: four sliders on the wheel tuning of the vehicle on the stand. Opening
// shows that vehicle's values; moving a slider changes the value at once (the tuning applies it on the
// next frame); defaults and save go to the vehicle's tuning.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace br {

class MechanicTuning;

class TuningPanel : public Component {
  public:
    Handle<Slider> wheelRadius, wheelOfset, springLength, springStrength;
    /// Texts showing the resulting wheel settings (optional).
    Handle<Text> readout;

    void awake() override;
    /// Shows the values of the vehicle on the stand.
    void onEnable() override;
    void update() override;

    /// The factory values of the vehicle on the stand, stored and shown.
    void SetDefaults();
    /// Stores the values shown.
    void SaveSetting();

    /// The tuning of the vehicle the shop works on (PlayerCustomization::instance), or null.
    static MechanicTuning* tuning();

  private:
    void show();
};

}  // namespace br
