#pragma once
// Where the game keeps its files (preferences, analytics, logs).

#include <string>

namespace br {

/// $XDG_DATA_HOME/backroad when that is an absolute path, else $HOME/.local/share/backroad
/// (the home directory taken from the user database when HOME is unset). Empty when neither is known.
std::string defaultDataDir();

/// Creates the directory and any missing parents. True when it exists as a directory afterwards.
bool ensureDir(const std::string& path);

}  // namespace br
