#pragma once
// The components that stand beside the ad manager for the whole run: the consent flow and the app-open
// ad. (The cross-promotion downloads start with the main menu, whose tiles show them.)

namespace br {

/// Creates them in the first scene of the run (the app-open manager stays across loads). `firstStart`:
/// the run began at the splash, as a player starts the game; only then is consent asked for and the
/// app-open ad shown as soon as it has loaded.
void buildAdCompanions(bool firstStart);

}  // namespace br
