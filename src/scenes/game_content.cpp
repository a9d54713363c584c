/*
 * Reads the content directory into typed records and checks that names in one file exist in the
 * others. gameContentSteps sets the order: a step parses a file or so, and the last one
 * cross-checks the mission and race levels against the worlds before it publishes the GameContent
 * record of the current Runtime. That step therefore has to run after the rest. loadGameContent
 * runs the whole list at once, while gameContent loads on first use and falls back to the defaults
 * when a ContentError comes out.
 */
#include "scenes/game_content.h"

#include <algorithm>
#include <memory>
#include <set>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "scenes/ads_content.h"
#include "scenes/daily_rewards_content.h"
#include "scenes/garage_content.h"
#include "scenes/mission_content.h"
#include "scenes/mission_places.h"
#include "scenes/race_content.h"
#include "scenes/vehicle_content.h"
#include "scenes/world_content.h"

namespace br {
namespace {

// Does not return, so the code after a check can rely on the value that was checked. A link named
// "a b" ends its message with: expected a name of letters and digits, found "a b".
[[noreturn]] void failAt(const std::string& file, const ContentNode& n, const std::string& expected,
                         const std::string& found) {
    throw ContentError(file + ": " + n.path() + ": expected " + expected + ", found \"" + found + "\"");
}

// The ASCII ranges are spelled out, so the answer does not depend on the locale and accented
// letters are refused. "shop2" passes; "my-shop" and the empty name do not.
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
    // This range is wider than the 20 buttons of a panel, because it limits which levels can be
    // played and not how many buttons are laid out.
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
        // insert reports false when the name is already in the set. Button names are built from
        // link names, so a repeated one would give two buttons the same name. Case counts: "Shop"
        // and "shop" may stand side by side.
        if (!names.insert(m.name).second) failAt(file, l.at("name"), "a name not used before", m.name);
        m.caption = l.getString("caption");
        m.url = l.getString("url");
        if (!Application::isOpenableUrl(m.url)) failAt(file, l.at("url"), "an http or https address", m.url);
        c.links.push_back(std::move(m));
    }
    // The section is optional: without it there are no tiles and all the store pages stay empty.
    if (root.has("crossPromotion")) {
        ContentNode promo = root.at("crossPromotion");
        ContentNode pages = promo.at("pages");
        // The count must match exactly, not just stay below a limit, because the position picks
        // the button: entry 0 is A and entry 4 is E. A button without a page needs an empty text
        // in its place.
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
            // The addresses are read again by key so that a failure can point at the entry at
            // fault. Both are checked before the tile is added.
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

// Gathers the problems instead of stopping at the first, so the caller can say how many there are.
// The worlds must be loaded before the call, since names are looked up through worldNamed.
std::vector<std::string> contentReferenceProblems(const MissionsContent& missions,
                                                  const RaceLevelsContent& races) {
    std::vector<std::string> out;
    for (const std::string& line : missionWorldProblems(missions)) out.push_back("missions.json: " + line);
    const std::pair<const char*, const RaceModeLevels*> modes[] = {
        {"race", &races.race}, {"desert", &races.desert}, {"snow", &races.snow}, {"jungle", &races.jungle}};
    for (const auto& [mode, list] : modes)
        for (size_t i = 0; i < list->levels.size(); ++i) {
            const RaceLevelEntry& level = list->levels[i];
            // With no world named there is nothing to look in, so the level's road and markers are
            // not checked either.
            if (level.world.empty()) continue;
            const std::string who =
                std::string("race_levels.json: ") + mode + " level " + std::to_string(i + 1) + ": ";
            // An unknown world gives one line and ends the check of that level; its roads and
            // markers could only be looked up through the null pointer.
            const std::shared_ptr<const WorldDesc> world = worldNamed(level.world);
            if (!world) {
                out.push_back(who + "no world \"" + level.world + "\"");
                continue;
            }
            // Starts with the quote that closes the road or marker name. A missing road gives, for
            // example: race_levels.json: desert level 3: no road "ridge" in world "dunes".
            const std::string in = "\" in world \"" + level.world + "\"";
            if (std::none_of(world->roads.begin(), world->roads.end(),
                             [&](const RoadDesc& r) { return r.name == level.road; }))
                out.push_back(who + "no road \"" + level.road + in);
            for (const std::string& m : level.markers)
                if (std::none_of(world->markers.begin(), world->markers.end(),
                                 [&](const MarkerDesc& d) { return d.name == m; }))
                    out.push_back(who + "no marker \"" + m + in);
        }
    return out;
}

std::vector<std::function<void()>> gameContentSteps(const std::string& dir) {
    // Levels and links are parsed first and taken only at the end, so that a bad file leaves them as
    // they were; the other files are each taken as they are read.
    auto next = std::make_shared<GameContent>();
    // The steps outlive this call and std::function may copy them, so they share one staging
    // record through the pointer and hold their own copy of dir.
    std::vector<std::function<void()>> steps{
        [dir, next] { next->levels = readContent(dir + "/levels.json", parseLevelPanels); },
        [dir, next] {
            const std::string linksFile = dir + "/links.json";
            // The wrapper passes on the file name, which parseLinks needs for its messages and the
            // one-argument callback does not carry.
            next->links =
                readContent(linksFile, [&](const ContentNode& root) { return parseLinks(root, linksFile); });
        },
        [dir] { loadVehicleContent(dir); }, [dir] { loadMissionContent(dir); },
        [dir] { loadAdsContent(dir); }};
    // worldContentSteps decides how many steps this adds, so callers must not count on a fixed
    // total. They go in ahead of the cross-check, which needs the worlds.
    for (auto& part : worldContentSteps(dir)) steps.push_back(std::move(part));
    steps.insert(steps.end(),
                 {
                     [dir] { loadRaceContent(dir); },
                     [dir] { loadGarageContent(dir); },
                     [dir] { loadDailyRewards(dir); },
                     [dir, next] {
                         // A level that names a world, road or marker no file has would only fail when it is
                         // played.
                         const std::vector<std::string> broken = contentReferenceProblems(
                             Runtime::current().local<MissionsContent>(), raceContent());
                         if (!broken.empty()) {
                             // Only the first problem is spelled out: three problems give the
                             // first line followed by "(and 2 more)".
                             std::string line = broken.front();
                             if (broken.size() > 1)
                                 line += " (and " + std::to_string(broken.size() - 1) + " more)";
                             throw ContentError(line + "; fix the name, or add it to the world's file in " +
                                                dir + "/worlds");
                         }
                         // Set before the move so that the flag arrives together with the data.
                         // Until then gameContent() still finds loaded false and would start a
                         // full load of its own.
                         next->loaded = true;
                         Runtime::current().local<GameContent>() = std::move(*next);
                     },
                 });
    return steps;
}

void loadGameContent(const std::string& dir) {
    // A step that throws ends the loop, so the steps after it do not run and the exception reaches
    // the caller.
    for (const auto& step : gameContentSteps(dir)) step();
}

const GameContent& gameContent() {
    GameContent& c = Runtime::current().local<GameContent>();
    if (!c.loaded) {
        try {
            loadGameContent(contentDir());
        } catch (const ContentError& e) {
            Log::error(std::string("content: ") + e.what() + "; using built-in defaults");
            // Marks the defaults as loaded, so a bad file is logged once and not read again on
            // each call. Only the last step writes to this record, so after a failure it still
            // holds its defaults. Exceptions other than ContentError pass through to the caller.
            c.loaded = true;
        }
    }
    return c;
}

}  // namespace br
