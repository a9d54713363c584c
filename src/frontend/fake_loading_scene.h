#pragma once
// The loading bar every screen shows on its way to the next scene: it fills over 5 s of game time,
// swaps the medium banner for the small one shortly before it is full, and loads `sceneName` when it
// is full. Screens activate the object that carries it; they never load the scene themselves.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace br {

/// The fill rule shared by the loading bars.
namespace loading_bar {
/// Fill per second of game time: a bar is full after 5 s.
inline constexpr float kFillPerSecond = 0.2f;
/// The fill at which the banners switch.
inline constexpr float kSwitchMark = 0.85f;
/// Advances `bar` by this frame's scaled time unless it is full; the image holds the fill at 1.
void advance(Image& bar);
/// Logs that the bar component `type` on `owner`'s object has no bar to fill.
void reportMissingBar(const Component& owner, std::string_view type);
}  // namespace loading_bar

class FakeLoadingScene : public Component {
  public:
    /// The bar (fill 0 to 1).
    Handle<Image> filBar;
    /// Scene to load when the bar is full.
    std::string sceneName;
    /// The load has been requested (at most once per instance).
    bool oneTime = false;
    /// The banner switch has been done.
    bool medium = false;
    /// Fill in percent.
    float LoadingCount = 0.0f;
    /// Fill in whole percent, truncated.
    int32_t LoadingCountint = 0;
    /// Shows the fill as "<whole percent> %".
    Handle<Text> LoadingCountTEXT;

    void onEnable() override;
    void update() override;
};

}  // namespace br
