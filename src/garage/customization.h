#pragma once
// The customization shop of the vehicle-selection screen: paint, tyres, spoilers and decals for the
// vehicle on the stand. Choosing an item previews it; an unbought item shows its category's buy button;
// buying pays 100 coins (item 0 of each category is free), marks the item bought and saves it as the
// vehicle's choice. Leaving by the back button throws unbought previews away. While the shop is open
// its camera eases towards the view of the selected category.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace br {

class Material;

/// The materials of one vehicle whose colour the paint shop changes.
struct playerStats {
    std::vector<std::shared_ptr<Material>> playerMat;
};

class Customization : public Component {
  public:
    /// Coins for every item but the first of each category.
    static constexpr int32_t kPrice = 100;
    static constexpr const char* kPurchasedLabel = "Purchased";
    static constexpr const char* kPriceLabel = "Price:100";
    /// Fraction of the remaining way the camera eases per frame at time scale 1.
    static constexpr float kCameraRate = 0.5f;

    /// Swatch of the factory paint.
    Handle<Image> defaultColor;
    /// The palette; entry 0 becomes the vehicle's factory paint each time the shop opens.
    std::vector<Color> allColors;
    /// Item buttons of each category in item order; the first child of each carries its price label.
    std::vector<Handle<GameObject>> UI_ColorsObj, UI_TyresObj, UI_SpoilersObj, UI_DecalsObj;
    /// Per vehicle, indexed by the selection screen's shown position.
    std::vector<playerStats> Players;
    Handle<GameObject> insufficentCash;
    Handle<GameObject> successfullyPurchased;
    Handle<GameObject> buyColorsBtn, buyTyresBtn, buySpoilerBtn, buyDecalsBtn;
    Handle<GameObject> colorBar, tyreBar;
    /// The camera view of each category (world pose).
    Handle<GameObject> cameraColorPosition, cameraTyrePosition, cameraSpoilerPosition, cameraDecalsPosition;

    /// Opening: colour category, factory swatch, price labels, colour bar shown.
    void onEnable() override;
    /// Closing: the selection screen's camera glides home.
    void onDisable() override;
    /// Eases the selection screen's camera towards the selected category's view.
    void update() override;

    /// Select a category: its camera view; every buy button hidden.
    void colors();
    void tyres();
    void Spoilers();
    void Decals();
    /// The engine view: the spoiler camera view; only the colour and tyre buy buttons hidden.
    void engines();

    /// Choose an item of a category (previewed at once; saved when bought or free).
    void updateColor(int32_t colorID);
    void updateTyres(int32_t tyresID);
    void updateSpoiler(int32_t SpoilerID);
    void updateDecals(int32_t DecalsID);

    /// Buy the previewed item of a category: too few coins shows insufficentCash and changes nothing.
    void buyColor();
    void buyTyres();
    void buySpoiler();
    void buyDecals();

    /// Refresh a category's price labels ("Purchased" or "Price:100"; item 0 keeps its label).
    void isColorPurchased();
    void isTyrePurchased();
    void isSpoilerPurchased();
    void isDecalPurchased();

    /// Shows colorBar and hides tyreBar.
    void onStart();
    /// Leaves the shop: restores the saved paint and variants and hands back to the selection screen.
    void backBtn();
    void playBtnSound();

    /// The view the camera follows (null when none is selected), for the scene and tests.
    GameObject* followedView() const;
    int32_t activeColor() const { return activeColorID; }

  private:
    enum class View { None, Color, Tyre, Spoiler, Decals };
    void follow(View v);
    void hideBuyButtons(bool all);
    /// The materials of the vehicle shown by the selection screen, or null.
    const playerStats* currentVehicle() const;
    void paint(int32_t colorID);
    void refreshLabels(const std::vector<Handle<GameObject>>& items, std::string (*key)(int32_t, int32_t));
    /// Pays kPrice when there are enough coins; otherwise shows insufficentCash.
    bool pay();

    bool colorPosition = false, tyrePosition = false, spoilerPosition = false, decalsPosition = false;
    int32_t activeColorID = 0;
};

}  // namespace br
