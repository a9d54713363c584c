#pragma once
// The customization a vehicle model carries, in every scene that shows one: its number, its tyre, spoiler
// and decal variants and its paint. Whenever the model is enabled it shows what the player saved for
// that vehicle, so a choice made in the shop shows in every level after a restart.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace br {

class Material;

/// One wheel's tyre variants; the tyre number is the index in Models, the same on every wheel.
struct TyresModel {
    /// A label for the wheel.
    std::string name;
    std::vector<Handle<GameObject>> Models;
};

class PlayerCustomization : public Component {
  public:
    /// The vehicle component enabled last; the shop works on it.
    static Handle<PlayerCustomization>& instance();

    /// The vehicle's number in every customization key.
    int32_t playerID = 0;
    /// The factory paint.
    Color defaultColor = Color::white();
    /// One entry per wheel.
    std::vector<TyresModel> tyres;
    /// Variants; index 0 is the free default.
    std::vector<Handle<GameObject>> spoilers;
    std::vector<Handle<GameObject>> decals;
    /// The variants being shown (previews included).
    int32_t activeTyresID = 0;
    int32_t activeSpoilerID = 0;
    int32_t activeDecalsID = 0;

    /// The painted materials of this model (shared with its renderers) and the paint palette (entry 0 is
    /// the factory paint): the saved "PlayerColor" is applied when the model is enabled.
    std::vector<std::shared_ptr<Material>> paint;
    std::vector<Color> palette;

    /// Registers as instance and shows the saved paint, tyres, spoiler and decal.
    void onEnable() override;

    /// Show the saved variant: tyre 0 when none is saved; no spoiler or decal when none is saved.
    void checkTyres();
    void checkSpoilers();
    void checkDecals();
    /// Show the active variant only.
    void updateTyres();
    void updateSpoilers();
    void updateDecals();
    /// Save the active variant as bought ("...Purchased" + playerID + index = 2) and chosen.
    void buyTyres();
    void buySpoilers();
    void buyDecals();

    /// Paints `paint` with palette entry `index` (entry 0, or the factory paint, when out of range).
    void applyColor(int32_t index);
    /// Paints with the saved "PlayerColor" index (0 when absent).
    void applySavedColor();

  private:
    void showTyre(int32_t index);
};

/// Activates the entry at `index` of `variants` and deactivates the others (all of them when `index`
/// is outside the list).
void showOnly(const std::vector<Handle<GameObject>>& variants, int32_t index);

}  // namespace br
