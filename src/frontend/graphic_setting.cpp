/*
 * Ties three quality choices to engine levels and stored names through one table whose index is
 * the graphicID. A choice passes through updateGraphics, which applies, stores, sounds and marks
 * it; opening the panel passes through loadGraphic, which searches the same table for the stored
 * name.
 */
#include "frontend/graphic_setting.h"

#include <string>
#include <string_view>

#include "audio/sound_manager.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "progress/prefs.h"

namespace br {
namespace {

struct Quality {
    int level;
    std::string_view name;
};
// By graphicID: 0 low, 1 medium, 2 high.
constexpr std::array<Quality, 3> kQualities = {{{GraphicSetting::kLowLevel, keys::kQualityLow},
                                                {GraphicSetting::kMediumLevel, keys::kQualityMedium},
                                                {GraphicSetting::kHighLevel, keys::kQualityHigh}}};

void show(const std::array<Handle<GameObject>, 2>& markers, bool chosen) {
    if (GameObject* g = markers[0].get()) g->setActive(chosen);
    if (GameObject* g = markers[1].get()) g->setActive(!chosen);
}

}  // namespace

void GraphicSetting::onEnable() { loadGraphic(); }

void GraphicSetting::updateGraphics(int graphicID) {
    // Keeps the index cast below in range: -1 would turn into a huge size_t.
    if (graphicID < 0 || graphicID >= static_cast<int>(kQualities.size())) return;
    const Quality& q = kQualities[static_cast<size_t>(graphicID)];
    Application::setQualityLevel(q.level);
    prefs::set(keys::qualityLevel, q.name);
    SoundManager::playButtonClick();
    showMarkers(graphicID);
}

void GraphicSetting::loadGraphic() {
    if (!Runtime::current().prefs().hasKey(keys::qualityLevel.name)) {
        // Takes the full path of a button press, so the first opening also stores High and plays
        // the click.
        updateGraphics(2);
        return;
    }
    const std::string stored = prefs::get(keys::qualityLevel);
    for (size_t id = 0; id < kQualities.size(); ++id) {
        // The match is exact, case included. The medium name is found at id 1, giving engine level
        // 3 and the medium markers.
        if (stored == kQualities[id].name) {
            Application::setQualityLevel(kQualities[id].level);
            showMarkers(static_cast<int>(id));
            return;
        }
    }
    Log::warning("GraphicSetting: stored QualityLevel \"" + stored +
                 "\" is not Low, Medium or High; quality unchanged");
}

void GraphicSetting::showMarkers(int graphicID) {
    show(lowGraphic, graphicID == 0);
    show(mediumGraphic, graphicID == 1);
    show(highGraphic, graphicID == 2);
}

}  // namespace br
