#pragma once
// Small types shared by the ad manager and the screens that place ads.

#include "platform/ads/ad_types.h"  // AdPosition: the ads SDK's banner positions

namespace br {

/// Load status of one ad format.
enum class AdsLoadingStatus { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };

}  // namespace br
