/*
 * Turns the JSON files of the content directory into checked records kept by the current runtime.
 * readContent hands a file's root node to a parser, which stops with a ContentError at the first
 * field that breaks a rule, so a record that is returned has passed its checks. loadGameContent
 * collects its two records in a local object, calls the loaders of the other content, and stores
 * its own result last. Scene code reads through gameContent, which loads on demand and falls back
 * on the records' default values when a content file is bad.
 */
#include "scenes/game_content.h"

#include <set>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "scenes/ads_content.h"
#include "scenes/garage_content.h"
#include "scenes/mission_content.h"
#include "scenes/race_content.h"
#include "scenes/vehicle_content.h"
#include "scenes/world_content.h"

namespace br {
namespace {

// The node supplies its own path, so callers pass the node at fault rather than its parent.
[[noreturn]] void failAt(const std::string& file, const ContentNode& n, const std::string& expected,
                         const std::string& found) {
    throw ContentError(file + ": " + n.path() + ": expected " + expected + ", found \"" + found + "\"");
}

// Compares ASCII ranges directly, so the result does not depend on the locale: "shop2" passes,
// while "my shop", "a_b" and an empty name do not.
bool isPlainName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

LevelPanelsContent parseLevelPanels(const ContentNode& root) {
    LevelPanelsContent c;
    c.locked = root.getBool("locked");
    // This range is separate from the panels' limit of 20 buttons, so the value can be larger than
    // any panel.
    c.playableLevels = root.getIntIn("playableLevels", 0, 100);
    ContentNode panels = root.at("panels");
    const int max = LevelPanelsContent::kMaxButtons;
    c.main = panels.getIntIn("main", 0, max);
    c.race = panels.getIntIn("race", 0, max);
    c.desert = panels.getIntIn("desert", 0, max);
    c.snow = panels.getIntIn("snow", 0, max);
    return c;
}

LinksContent parseLinks(const ContentNode& root, const std::string& file) {
    LinksContent c;
    ContentNode prefix = root.at("rateUsPrefix");
    c.rateUsPrefix = prefix.getString();
    // The package identifier goes after the prefix, so the prefix alone must already name a host.
    if (!Application::isOpenableUrl(c.rateUsPrefix + "id"))
        failAt(file, prefix, "an http or https address prefix", c.rateUsPrefix);
    ContentNode links = root.at("links");
    if (links.size() > LinksContent::kMaxLinks)
        throw ContentError(file + ": " + links.path() + ": expected at most " +
                           std::to_string(LinksContent::kMaxLinks) + " links, found " +
                           std::to_string(links.size()));
    std::set<std::string> names;
    for (size_t i = 0; i < links.size(); ++i) {
        ContentNode l = links.at(i);
        MenuLink m;
        m.name = l.getString("name");
        if (!isPlainName(m.name)) failAt(file, l.at("name"), "a name of letters and digits", m.name);
        // insert gives false when the name is already in the set. Names must differ because each
        // becomes part of a button's name.
        if (!names.insert(m.name).second) failAt(file, l.at("name"), "a name not used before", m.name);
        m.caption = l.getString("caption");
        m.url = l.getString("url");
        if (!Application::isOpenableUrl(m.url)) failAt(file, l.at("url"), "an http or https address", m.url);
        c.links.push_back(std::move(m));
    }
    // The section is optional: without it the pages stay empty texts and the tile list stays
    // empty.
    if (root.has("crossPromotion")) {
        ContentNode promo = root.at("crossPromotion");
        ContentNode pages = promo.at("pages");
        // The count must match exactly, because the loop below writes into a fixed array of five
        // by index.
        if (pages.size() != c.promoPages.size())
            throw ContentError(file + ": " + pages.path() + ": expected " +
                               std::to_string(c.promoPages.size()) + " store pages (buttons A to E), found " +
                               std::to_string(pages.size()));
        for (size_t i = 0; i < pages.size(); ++i) {
            std::string page = pages.at(i).getString();
            if (!page.empty() && !Application::isOpenableUrl(page))
                failAt(file, pages.at(i), "an http or https address or an empty text", page);
            c.promoPages[i] = std::move(page);
        }
        ContentNode tiles = promo.at("tiles");
        if (tiles.size() > LinksContent::kMaxTiles)
            throw ContentError(file + ": " + tiles.path() + ": expected at most " +
                               std::to_string(LinksContent::kMaxTiles) + " tiles, found " +
                               std::to_string(tiles.size()));
        for (size_t i = 0; i < tiles.size(); ++i) {
            ContentNode t = tiles.at(i);
            LinksContent::PromoTile tile{t.getString("name"), t.getString("textUrl"),
                                         t.getString("imageUrl")};
            // The tile already holds both texts; they are read again by key so that an error can
            // point at the very node. Unlike a page, a tile has no exemption for an empty address.
            for (const char* key : {"textUrl", "imageUrl"}) {
                const std::string url = t.getString(key);
                if (!Application::isOpenableUrl(url))
                    failAt(file, t.at(key), "an http or https address", url);
            }
            c.promoTiles.push_back(std::move(tile));
        }
    }
    return c;
}

void loadGameContent(const std::string& dir) {
    const std::string levelsFile = dir + "/levels.json";
    const std::string linksFile = dir + "/links.json";
    // Parse everything first so that a bad file leaves the loaded content as it was.
    GameContent next;
    next.levels = readContent(levelsFile, parseLevelPanels);
    // The lambda carries the file name along, since parseLinks needs it for its messages and the
    // callback receives only the root node.
    next.links = readContent(linksFile, [&](const ContentNode& root) { return parseLinks(root, linksFile); });
    loadVehicleContent(dir);
    loadMissionContent(dir);
    loadAdsContent(dir);
    loadWorldContent(dir);
    loadRaceContent(dir);
    loadGarageContent(dir);
    next.loaded = true;
    Runtime::current().local<GameContent>() = std::move(next);
}

const GameContent& gameContent() {
    // The reference stays good across the load below, which moves the new record into this same
    // object.
    GameContent& c = Runtime::current().local<GameContent>();
    if (!c.loaded) {
        try {
            loadGameContent(contentDir());
        } catch (const ContentError& e) {
            Log::error(std::string("content: ") + e.what() + "; using built-in defaults");
            // Set after a failure too, so the error is logged once and later calls return the
            // defaults without trying the files again.
            c.loaded = true;
        }
    }
    return c;
}

}  // namespace br
