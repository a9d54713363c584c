/*
 * Sizes and builds the minimap of the driving HUD. buildMiniMap fits a square between the readouts
 * and the steering controls, picks its picture size from the quality level and adds a tap that
 * flips and stores the orientation.
 */
#include "scenes/mini_map_hud.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/store/pref_store.h"
#include "platform/ui/mini_map.h"
#include "platform/ui/widgets.h"
#include "platform/world/world.h"
#include "platform/world/world_map.h"
#include "progress/keys.h"
#include "scenes/touch_controls.h"
#include "scenes/ui_helpers.h"

namespace br {

// Levels up to 1 give 120, 2 and 3 give 160, and higher ones 200.
int miniMapPixels(int qualityLevel) { return qualityLevel <= 1 ? 120 : qualityLevel <= 3 ? 160 : 200; }

MiniMap* buildMiniMap(GameObject* hud, float top, std::shared_ptr<const WorldMap> map) {
    // Above the steering of the chosen scheme at its size, with a gap.
    constexpr float kGap = 12.0f;
    const float room = RectLayout::kReference.y - top - steeringControlsTop() - kGap;
    // A room of 170 is used as it is, 250 is cut to 200 and 100 is raised to 140.
    const float size = std::clamp(room, kMiniMapLeast, kMiniMapSize);
    GameObject* g = ui::widget("MiniMap", hud,
                               ui::at({0.0f, 1.0f}, {20.0f + 0.5f * size, -top - 0.5f * size}, {size, size}));
    g->addComponent<RawImage>();
    auto* m = g->addComponent<MiniMap>();
    m->map = std::move(map);
    m->pixels = miniMapPixels(Application::qualityLevel());
    PrefStore& prefs = Runtime::current().prefs();
    m->northUp = prefs.getInt(keys::miniMapNorthUp.name, keys::miniMapNorthUp.fallback) == 1;
    auto* tap = g->addComponent<Button>();
    tap->addListener([h = Handle<MiniMap>(m)] {
        MiniMap* live = h.get();
        if (!live) return;
        // Flipped first, so that the value stored below is the new one, which the next build reads
        // back.
        live->northUp = !live->northUp;
        Runtime::current().prefs().setInt(keys::miniMapNorthUp.name, live->northUp ? 1 : 0);
    });
    return m;
}

std::shared_ptr<const WorldMap> miniMapOf(const World* world) { return world ? mapOfWorld(*world) : nullptr; }

}  // namespace br
