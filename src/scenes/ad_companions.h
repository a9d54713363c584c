#pragma once
// The components that stand beside the ad manager for the whole run: the consent flow, the app-open ad
// and the cross-promotion downloads.

namespace br {

/// Creates them in the first scene of the run (the app-open and cross-promotion managers stay across
/// loads). `firstStart`: the run began at the splash, as a player starts the game; only then is consent
/// asked for and the app-open ad shown as soon as it has loaded.
void buildAdCompanions(bool firstStart);

}  // namespace br
