#pragma once
// The splash scene: the title over a full-screen panel, moving on to the main menu after 10 s.

namespace br {

class Scene;

/// Builds the splash scene's objects into `scene`: "SplashPanel" (full screen, with the SplashPanel
/// component) holding the texts "Title" and "LoadingText".
void buildSplashScene(Scene& scene);

}  // namespace br
