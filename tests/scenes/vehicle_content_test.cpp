// The vehicle list file: the shipped list covers every unlock path, and a malformed list names the
// file, the place and what was expected.
#include "scenes/vehicle_content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "scenes/game_content.h"

namespace br {
namespace {

// The malformed texts are passed to the reader directly, so here the path only serves as the label
// that must open each expected message.
const char* kFile = "content/vehicles.json";

// Returns the message of the ContentError, or an empty string when the text is accepted. An
// accepted text therefore fails its case, since no expected message can be found in an empty
// string.
std::string errorOf(const std::string& text) {
    try {
        readContentText(text, kFile, [](const ContentNode& root) { return parseVehicles(root, kFile); });
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

// Builds one vehicle as JSON text with the members a valid entry needs. `extra` is pasted in just
// before the closing brace, so it must bring its own leading comma, as in ,"prise":5. Name and
// unlock go in unescaped.
std::string entry(int id, const std::string& name, const std::string& unlock, const std::string& extra = "") {
    return R"({"playerID":)" + std::to_string(id) + R"(,"name":")" + name +
           R"(","speed":50,"handling":50,"acceleration":50,"price":100,"unlock":")" + unlock + "\"" + extra +
           "}";
}

// Changes the first occurrence only, in a copy. `from` must be present: otherwise find() gives
// npos and std::string::replace throws. In entry(1, "B", "coins") the first "100" is the price, so
// swapping it for "-5" leaves the playerID and the stats alone.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
}

TEST(VehicleContentTest, ShippedListHasSevenVehiclesCoveringEveryUnlockPath) {
    Runtime rt;
    loadGameContent(contentDir());
    const VehiclesContent& c = vehicleContent();
    ASSERT_EQ(c.vehicles.size(), 7u);
    EXPECT_EQ(c.vehicles[0].unlock, VehicleUnlock::Free);
    std::set<VehicleUnlock> paths;
    std::set<int> ids;
    for (const VehicleEntry& v : c.vehicles) {
        paths.insert(v.unlock);
        ids.insert(v.playerID);
    }
    // Four distinct kinds among the vehicles match the four unlock names the parser accepts: free,
    // coins, gems and watchVideo.
    EXPECT_EQ(paths.size(), 4u);
    // Seven vehicles giving the seven ids 0 to 6 also means that no id is repeated and none is
    // skipped.
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(VehicleContentTest, MalformedListsNameThePlaceAndWhatWasExpected) {
    // A valid first vehicle, so that in the cases using it the fault lies in the second entry or
    // in the length of the list.
    const std::string free0 = entry(0, "A", "free");
    struct Case {
        std::string text;
        const char* message;
    };
    // Some texts hold more than one fault, and the expected message fixes which is reported. With
    // "price" renamed to "prise" there is both a missing and an unknown member, and the missing
    // one is named. The last two entries also lack later members such as "handling", yet the bad
    // value before them is what must be reported.
    const Case cases[] = {
        {R"({"cars":[]})", "content/vehicles.json: /: expected a member \"vehicles\""},
        {R"({"vehicles":[)" + free0 + "]}",
         "content/vehicles.json: /vehicles: expected from 2 to 16 vehicles, found 1"},
        {R"({"vehicles":[)" + free0 + "," + entry(0, "B", "coins") + "]}",
         "content/vehicles.json: /vehicles/1/playerID: expected a playerID not used before, found 0"},
        {R"({"vehicles":[)" + free0 + "," + entry(1, "A", "coins") + "]}",
         "content/vehicles.json: /vehicles/1/name: expected a name not used before, found \"A\""},
        {R"({"vehicles":[)" + free0 + "," + entry(1, "B/C", "coins") + "]}",
         "content/vehicles.json: /vehicles/1/name: expected a name of letters and digits, found \"B/C\""},
        {R"({"vehicles":[)" + free0 + "," + entry(1, "B", "Coins") + "]}",
         "content/vehicles.json: /vehicles/1/unlock: expected \"free\", \"coins\", \"gems\" or "
         "\"watchVideo\", "
         "found \"Coins\""},
        {R"({"vehicles":[)" + entry(0, "A", "coins") + "," + entry(1, "B", "gems") + "]}",
         "content/vehicles.json: /vehicles/0/unlock: expected \"free\" for the first vehicle, found "
         "\"coins\""},
        {R"({"vehicles":[)" + free0 + "," + entry(1, "B", "free") + "]}",
         "content/vehicles.json: /vehicles/1/unlock: expected \"coins\", \"gems\" or \"watchVideo\" after "
         "the first "
         "vehicle, found \"free\""},
        {R"({"vehicles":[)" + free0 + "," + replaced(entry(1, "B", "coins"), "100", "-5") + "]}",
         "content/vehicles.json: /vehicles/1/price: expected an integer from 0 to 10000000, found -5"},
        // A typo or a second price must not pass silently.
        {R"({"vehicles":[)" + free0 + "," + replaced(entry(1, "B", "coins"), "price", "prise") + "]}",
         "content/vehicles.json: /vehicles/1: expected a member \"price\""},
        {R"({"vehicles":[)" + free0 + "," + entry(1, "B", "coins", R"(,"prise":5)") + "]}",
         "content/vehicles.json: /vehicles/1/prise: unknown field; did you mean \"price\"?"},
        {R"({"vehicles":[)" + free0 + "," + entry(1, "B", "coins", R"(,"lockd":true)") + "]}",
         "content/vehicles.json: /vehicles/1/lockd: unknown field; expected one of \"acceleration\""},
        {R"({"vehicles":[)" + free0 + "," + entry(1, "B", "coins", R"(,"price":5)") + "]}",
         "content/vehicles.json: /vehicles/1: expected each key once, found \"price\" twice"},
        {R"({"vehicles":[)" + free0 + R"(,{"playerID":1,"name":"B","speed":101})" + "]}",
         "content/vehicles.json: /vehicles/1/speed: expected an integer from 0 to 100, found 101"},
        {R"({"vehicles":[)" + free0 + R"(,{"playerID":"1"})" + "]}",
         "content/vehicles.json: /vehicles/1/playerID: expected an integer, found a string"},
    };
    for (const Case& c : cases) {
        const std::string err = errorOf(c.text);
        // The message is searched for as a part of the error, so an expected text may stop early,
        // as the "lockd" case does after the first of the known names.
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
}

TEST(VehicleContentTest, AFailedLoadKeepsTheLoadedListAndMissingContentFallsBackToOneFreeVehicle) {
    // The value is copied into a string at once, because setenv may invalidate the pointer getenv
    // returned. Afterwards `old` only tells whether the variable was set at all.
    const char* old = std::getenv("BACKROAD_CONTENT_DIR");
    const std::string saved = old ? old : "";
    LogCapture log;
    {
        // Each Runtime lives in its own block, so the first one, with its seven loaded vehicles,
        // is gone before the fallback is tried under a new one.
        Runtime rt;
        loadGameContent(contentDir());
        EXPECT_THROW(loadVehicleContent("/nonexistent/content"), ContentError);
        EXPECT_EQ(vehicleContent().vehicles.size(), 7u);
    }
    ::setenv("BACKROAD_CONTENT_DIR", "/nonexistent/content", 1);
    {
        Runtime rt;
        // Nothing is loaded explicitly under this Runtime, so the single free vehicle has to come
        // from vehicleContent() itself while the variable points at a missing directory.
        const VehiclesContent& c = vehicleContent();
        ASSERT_EQ(c.vehicles.size(), 1u);
        EXPECT_EQ(c.vehicles[0].unlock, VehicleUnlock::Free);
    }
    // An unset variable and an empty one differ to getenv, so the variable is removed again if it
    // was not there before.
    if (old)
        ::setenv("BACKROAD_CONTENT_DIR", saved.c_str(), 1);
    else
        ::unsetenv("BACKROAD_CONTENT_DIR");
    EXPECT_TRUE(log.contains(LogLevel::Error, "/nonexistent/content/"));
}

}  // namespace
}  // namespace br
