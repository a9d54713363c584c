#pragma once
// Small types shared by the ad manager and the screens that place ads.

namespace br {

/// Load status of one ad format.
enum class AdsLoadingStatus { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };

/// Where a banner sits on screen, as the ads SDK numbers its positions.
enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};

}  // namespace br
