/*
 * Turns the vehicle list of the JSON content into checked VehicleEntry records and serves them,
 * together with a small paint table, to the scenes. Loading parses the whole file first and only
 * then stores the result in the Runtime's local slot, so a bad file throws before the stored list
 * changes. Readers use an accessor that has the game content loaded first and then returns a
 * reference into that same slot.
 */
#include "scenes/vehicle_content.h"

#include <set>

#include "platform/core/runtime.h"
#include "scenes/game_content.h"

namespace br {
namespace {

[[noreturn]] void failAt(const std::string& file, const ContentNode& n, const std::string& expected,
                         const std::string& found) {
    throw ContentError(file + ": " + n.path() + ": expected " + expected + ", found " + found);
}

// Compares with ASCII ranges, so spaces, underscores and accented letters fail, as does an empty
// name.
bool isPlainName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

VehicleUnlock parseUnlock(const std::string& file, const ContentNode& n) {
    const std::string s = n.getString();
    if (s == "free") return VehicleUnlock::Free;
    if (s == "coins") return VehicleUnlock::Coins;
    if (s == "gems") return VehicleUnlock::Gems;
    if (s == "watchVideo") return VehicleUnlock::WatchVideo;
    // failAt never returns, so no value is needed after it; an unknown word ends the whole parse.
    failAt(file, n, "\"free\", \"coins\", \"gems\" or \"watchVideo\"", "\"" + s + "\"");
}

}  // namespace

VehiclesContent parseVehicles(const ContentNode& root, const std::string& file) {
    ContentNode list = root.at("vehicles");
    const size_t count = list.size();
    if (count < VehiclesContent::kMinVehicles || count > VehiclesContent::kMaxVehicles)
        failAt(file, list,
               "from " + std::to_string(VehiclesContent::kMinVehicles) + " to " +
                   std::to_string(VehiclesContent::kMaxVehicles) + " vehicles",
               std::to_string(count));
    VehiclesContent c;
    // A default VehiclesContent already holds the built-in pickup. Without the clear it would stay
    // at index 0, ahead of the parsed vehicles.
    c.vehicles.clear();
    std::set<int> ids;
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        ContentNode v = list.at(i);
        VehicleEntry e;
        e.playerID = v.getIntIn("playerID", 0, VehiclesContent::kMaxPlayerID);
        // insert reports false for a value already in the set, so the error points at the second
        // use of an ID, not the first.
        if (!ids.insert(e.playerID).second)
            failAt(file, v.at("playerID"), "a playerID not used before", std::to_string(e.playerID));
        e.name = v.getString("name");
        if (!isPlainName(e.name))
            failAt(file, v.at("name"), "a name of letters and digits", "\"" + e.name + "\"");
        if (!names.insert(e.name).second)
            failAt(file, v.at("name"), "a name not used before", "\"" + e.name + "\"");
        e.speed = v.getIntIn("speed", 0, 100);
        e.handling = v.getIntIn("handling", 0, 100);
        e.acceleration = v.getIntIn("acceleration", 0, 100);
        e.price = v.getIntIn("price", 0, VehiclesContent::kMaxPrice);
        e.unlock = parseUnlock(file, v.at("unlock"));
        // The position of the word in this list is cast to the enum, so the words must keep the
        // order of VehicleModel: "jeep" is 2, which is Jeep. Without the key the entry stays a
        // Pickup.
        if (v.has("model"))
            e.model = static_cast<VehicleModel>(
                v.getChoice("model", {"pickup", "truck", "jeep", "suv", "monster", "van", "tractor"}));
        if (i == 0 && e.unlock != VehicleUnlock::Free)
            failAt(file, v.at("unlock"), "\"free\" for the first vehicle",
                   "\"" + v.getString("unlock") + "\"");
        if (i > 0 && e.unlock == VehicleUnlock::Free)
            failAt(file, v.at("unlock"), "\"coins\", \"gems\" or \"watchVideo\" after the first vehicle",
                   "\"free\"");
        c.vehicles.push_back(std::move(e));
    }
    return c;
}

void loadVehicleContent(const std::string& dir) {
    const std::string file = dir + "/vehicles.json";
    Runtime::current().local<VehiclesContent>() =
        readContent(file, [&](const ContentNode& root) { return parseVehicles(root, file); });
}

const VehiclesContent& vehicleContent() {
    // Loading every content file at once keeps one fallback path for all of them.
    gameContent();
    return Runtime::current().local<VehiclesContent>();
}

namespace {
constexpr Color kPaints[] = {{0.80f, 0.25f, 0.10f, 1.0f}, {0.15f, 0.40f, 0.75f, 1.0f},
                             {0.20f, 0.55f, 0.25f, 1.0f}, {0.85f, 0.70f, 0.15f, 1.0f},
                             {0.55f, 0.30f, 0.65f, 1.0f}, {0.85f, 0.85f, 0.88f, 1.0f},
                             {0.52f, 0.62f, 0.14f, 1.0f}};
}  // namespace

// With seven paints, index 7 gives the first colour again and index 8 the second.
Color vehiclePaint(size_t index) { return kPaints[index % std::size(kPaints)]; }

}  // namespace br
