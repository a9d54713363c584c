#pragma once
// The shop of the main menu: coin and gem packs as tiles. There is no real money in this game, so a pack
// is either paid by a rewarded video through the ad manager or shown as not available.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class Text;

struct ShopPack {
    /// Gems instead of coins.
    bool gems = false;
    int32_t amount = 0;
    /// Paid by watching a rewarded video; otherwise the tile says it is not available.
    bool byVideo = false;
};

class ShopPanel : public Component {
  public:
    /// The packs, one tile each, in order ("buyPack1" is the first).
    std::vector<ShopPack> packs;
    /// The line under the tiles that says what happened.
    Handle<Text> statusText;

    /// The packs the shop offers: two paid by a video, two larger ones that would need real money.
    static std::vector<ShopPack> defaultPacks();
    /// The tile of pack `index` (0-based) was pressed: a video pack asks the ad manager for a rewarded
    /// video that pays it; any other pack (or an index out of range) only says it is not available.
    void buyPack(int index);
    /// Adds a pack to the stored balance, stopping at the largest value; works after the menu is gone.
    static void payPack(const ShopPack& pack);
};

}  // namespace br
