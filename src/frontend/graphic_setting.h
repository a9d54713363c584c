#pragma once
// The graphics-quality part of a settings panel: applies the stored quality when the panel opens and
// switches it from the three quality buttons.

#include <array>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace br {

class GraphicSetting : public Component {
  public:
    /// Engine quality levels of the three choices.
    static constexpr int kLowLevel = 1;
    static constexpr int kMediumLevel = 3;
    static constexpr int kHighLevel = 4;

    /// Markers of each quality: element 0 shows while it is chosen, element 1 while it is not.
    std::array<Handle<GameObject>, 2> lowGraphic;
    std::array<Handle<GameObject>, 2> mediumGraphic;
    std::array<Handle<GameObject>, 2> highGraphic;

    void onEnable() override;

    /// 0 low, 1 medium, 2 high: sets the engine quality level, stores the choice, plays the click
    /// sound and sets the markers. Any other value changes nothing.
    void updateGraphics(int graphicID);
    /// Applies the stored "QualityLevel" without storing or sounding; an absent key chooses high.
    void loadGraphic();

  private:
    void showMarkers(int graphicID);
};

}  // namespace br
