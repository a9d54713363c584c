#pragma once
// The main menu's cross-promotion column: a tile per promoted title that shows its downloaded picture
// and opens its store page, and the menu's ad placement.

namespace br {

class GameObject;

/// Adds the menu's ad placement (interstitial load and small banners at start) and the tiles to `root`.
void buildMenuPromotion(GameObject* root);

}  // namespace br
