#pragma once
// The game's content files, parsed at start-up into typed records that the scene builders read.
// A malformed file throws ContentError naming the file, the place and what was expected.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "scenes/content.h"

namespace br {

/// The level panels of the mode and level selection (content/levels.json).
struct LevelPanelsContent {
    /// Most buttons one panel can lay out.
    static constexpr int kMaxButtons = 20;
    /// True: levels open with progress; false: every level up to playableLevels is open.
    bool locked = true;
    /// How many levels of each panel can be played at all.
    int playableLevels = 6;
    /// Buttons of the main, race, desert and snow panels.
    int main = 6;
    int race = 6;
    int desert = 6;
    int snow = 6;
};

/// One address the main menu offers to open.
struct MenuLink {
    /// Letters and digits; the button is named "openLink" followed by it.
    std::string name;
    std::string caption;
    std::string url;
};

/// The store page and the addresses of the main menu (content/links.json).
struct LinksContent {
    /// Most links the menu lays out.
    static constexpr size_t kMaxLinks = 3;
    /// Put before the application's package identifier to make the rate-us address.
    std::string rateUsPrefix;
    std::vector<MenuLink> links;

    /// A cross-promoted title: its name, and where its store link (a text) and its picture are fetched.
    struct PromoTile {
        std::string name;
        std::string textUrl;
        std::string imageUrl;
    };
    /// Most tiles the menu lays out.
    static constexpr size_t kMaxTiles = 4;
    std::vector<PromoTile> promoTiles;
    /// Store pages of the cross-promotion buttons A to E (empty: the button opens nothing).
    std::array<std::string, 5> promoPages;
};

/// Everything parsed from the content directory; one per runtime.
struct GameContent {
    bool loaded = false;
    LevelPanelsContent levels;
    LinksContent links;
};

struct MissionsContent;
struct RaceLevelsContent;

/// Every name one content file gives that the loaded worlds do not have: a level's world, its markers
/// and water, a race level's world, road and markers. Each line names the file, the level and the name.
std::vector<std::string> contentReferenceProblems(const MissionsContent& missions,
                                                  const RaceLevelsContent& races);

/// Parses every content file under `dir` into Runtime::local<GameContent>() (and the other content
/// records). Throws ContentError on the first malformed file, and on a name one file gives that another
/// lacks (see contentReferenceProblems); the game's own content is then left as it was.
void loadGameContent(const std::string& dir);
/// The same in parts, each a file or so, to be called once each in order (a start-up that must not hold
/// its thread long runs one at a time); loadGameContent runs them all. Each may throw as above.
std::vector<std::function<void()>> gameContentSteps(const std::string& dir);

/// The loaded content. When start-up did not load it (tests), it is loaded from contentDir() now; if
/// that fails the error is logged and the defaults are used.
const GameContent& gameContent();

/// Parsers, for tests: `file` names the file in error messages.
LevelPanelsContent parseLevelPanels(const ContentNode& root);
LinksContent parseLinks(const ContentNode& root, const std::string& file);

}  // namespace br
