/*
 * Builds a runtime over an in-memory store for each test and drives it by hand: time passes only
 * when a test asks for frames. The lookups by name treat a missing object or component as false or
 * empty text.
 */
#include "support/world.h"

#include <cmath>

#include "platform/store/memory_pref_store.h"

namespace br::test {

World::World() : World("desktop") {}

World::World(std::string platform) {
    RuntimeOptions o;
    o.platform = std::move(platform);
    o.store = std::make_unique<MemoryPrefStore>();
    runtime_ = std::make_unique<Runtime>(std::move(o));
}

// The runtime goes first, while the log and analytics captures still exist.
World::~World() { runtime_.reset(); }

void World::frames(int n, int fps) {
    for (int i = 0; i < n; ++i) runtime_->tick(1.0 / fps);
}

// 0.51 s is 30.6 frames and runs 31; the 1e-9 keeps rounding error from adding a frame to whole
// counts.
void World::seconds(double s) { frames(static_cast<int>(std::ceil(s * 60.0 - 1e-9))); }

void World::addScene(std::string name, SceneBuilder builder) {
    runtime_->scenes().addToBuild(std::move(name), std::move(builder));
}

void World::loadNow(std::string_view name) {
    if (runtime_->scenes().loadScene(name)) runtime_->finishPendingLoad();
}

bool World::click(std::string_view name) {
    GameObject* g = find(name);
    if (!g) return false;
    auto* b = g->getComponent<Button>();
    return b && b->click();
}

std::string World::textOf(std::string_view name) {
    GameObject* g = find(name);
    auto* t = g ? g->getComponent<Text>() : nullptr;
    return t ? t->text() : std::string();
}

bool World::isActive(std::string_view name) {
    GameObject* g = find(name);
    return g && g->activeInHierarchy();
}

}  // namespace br::test
