#pragma once
// The world pictures of the mode tiles and level panels, made when the window opens: each world of
// content/worlds is read from the picture cache under the data directory, or rendered and stored there.

#include <string>

namespace br {

/// What prepareWorldPictures did.
struct PicturePreparation {
    int cached = 0;
    int rendered = 0;
    int failed = 0;
    /// Milliseconds spent rendering (not reading the cache).
    double renderMilliseconds = 0.0;
};

/// Hands every world's picture to WorldPictures. Needs the window's GL context current. `dataDir` empty:
/// nothing is cached, every picture is rendered. A picture that cannot be made leaves its placeholder (with
/// a warning); a cache that cannot be written only costs the next start a render.
PicturePreparation prepareWorldPictures(const std::string& dataDir);

}  // namespace br
