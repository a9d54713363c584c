/*
 * Turns a scene value into its build index and requests the load.
 */
#include "frontend/scenes.h"

#include "platform/core/scene.h"

namespace br {

void loadScene(Scenes scene) { SceneManager::get().loadScene(buildIndex(scene)); }

}  // namespace br
