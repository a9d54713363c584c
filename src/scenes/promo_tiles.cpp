#include "scenes/promo_tiles.h"

#include "ads/ad_placements.h"
#include "ads/cross_promotion.h"
#include "scenes/game_content.h"
#include "scenes/ui_helpers.h"

namespace br {

void buildMenuPromotion(GameObject* root) {
    const LinksContent& links = gameContent().links;
    auto* calling = root->addComponent<AdsCalling>();
    calling->crossPromo.pages = links.promoPages;
    // The manager downloads the tiles' pictures and links once per run, from the first main menu on
    // (not at start-up, where nothing shows them); later main menus keep the first one.
    GameObject* promo = GameObject::create("cpManager");
    promo->setActive(false);
    auto* cp = promo->addComponent<cpManager>();
    for (const auto& t : links.promoTiles) cp->_links.push_back({t.name, t.textUrl, t.imageUrl, "", {}});
    promo->setActive(true);

    if (links.promoTiles.empty()) return;
    ui::label("MoreGamesCaption", root, ui::at({0.0f, 0.5f}, {85.0f, 150.0f}, {150.0f, 30.0f}), "MORE GAMES",
              18.0f);
    for (size_t i = 0; i < links.promoTiles.size() && i < 3; ++i) {
        const float y = 70.0f - 130.0f * static_cast<float>(i);
        // Until its picture arrives (or when offline) the tile shows the title's name.
        GameObject* tile =
            ui::panel("CpTile" + std::to_string(i), root, ui::at({0.0f, 0.5f}, {85.0f, y}, {150.0f, 110.0f}));
        ui::label("Name", tile, ui::centred({0.0f, 0.0f}, {140.0f, 60.0f}), links.promoTiles[i].name, 20.0f);
        GameObject* picture = ui::fullWidget("LoadCp" + std::to_string(i), tile);
        auto* raw = picture->addComponent<RawImage>();
        raw->setEnabled(false);
        auto* button = picture->addComponent<Button>();
        button->interactable = false;
        GameObject* badge = ui::panel(
            "Badge", picture, ui::at({1.0f, 1.0f}, {-22.0f, -16.0f}, {36.0f, 24.0f}), ui::colors::accent);
        ui::label("BadgeText", badge, ui::centred({0.0f, 0.0f}, {36.0f, 24.0f}), "AD", 14.0f);
        badge->setActive(false);
        auto* cp = picture->addComponent<LoadCp>();
        cp->CpID = static_cast<int>(i);
        cp->YourRawImage = raw;
        ui::bind(button, cp, &LoadCp::OpenLink);
    }
}

}  // namespace br
