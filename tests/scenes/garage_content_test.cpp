// The garage file: the shipped one sells what the shop shows, and a malformed one names the file, the
// place and what was expected.
#include "scenes/garage_content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace br {
namespace {

// Sends garage text, shipped or changed by replacement, through readContentText and parseGarage,
// then checks the parsed content or the message of the ContentError. shipped() supplies the text,
// replaced() makes a broken copy and errorOf() turns the outcome into a string. The name here is
// what messages must begin with; the path that is opened is built separately from the source
// directory.
const char* kFile = "content/garage.json";

// A file that cannot be opened gives an empty string here, not an exception.
std::string shipped() {
    std::ifstream in(std::string(BACKROAD_SOURCE_DIR) + "/content/garage.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An empty result means that the text was accepted. An exception of another type is not caught and
// fails the test.
std::string errorOf(const std::string& text) {
    try {
        readContentText(text, kFile, parseGarage);
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

// Changes the first match only, so a second call with the same `from` reaches the next one.
// Without a match the test is marked as failed and the text comes back unchanged, which keeps
// replace() from throwing.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

TEST(GarageContentTest, TheShippedFileSellsFourCategoriesAndAWheelThatCanPay) {
    GarageContent g = readContentText(shipped(), kFile, parseGarage);
    EXPECT_GE(g.palette.size(), 5u);
    ASSERT_EQ(g.tyres.size(), 4u);
    EXPECT_EQ(g.spoilers.size(), 3u);
    EXPECT_EQ(g.decals.size(), 3u);
    // Tyre sets differ in width, tread and rim.
    for (size_t i = 1; i < g.tyres.size(); ++i) {
        EXPECT_NE(g.tyres[i].width, g.tyres[0].width) << i;
        EXPECT_NE(g.tyres[i].treadBlocks, g.tyres[0].treadBlocks) << i;
        EXPECT_NE(g.tyres[i].rimRadius, g.tyres[0].rimRadius) << i;
    }
    // A negative index would mean that a roll of 0.5 found no prize.
    EXPECT_GE(SpinWheel::pick(g.prizes, 0.5), 0);
    for (size_t i = 0; i < g.prizes.size(); ++i) EXPECT_EQ(g.prizes[i].Index, static_cast<int32_t>(i));
}

TEST(GarageContentTest, MalformedFilesNameThePlaceAndWhatWasExpected) {
    const std::string ok = shipped();
    // The unchanged text has to pass first, or the cases below could fail for a reason other than
    // their own change.
    ASSERT_EQ(errorOf(ok), "");
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {replaced(ok,
                  "[0.95, 0.76, 0.12],\n    [0.58, 0.22, 0.70], [0.92, 0.92, 0.94], [0.14, 0.14, 0.16], "
                  "[0.95, 0.45, 0.10]",
                  "[0.95, 0.76, 0.12]"),
         "/palette: expected a list of 5 to 12 entries"},
        {replaced(ok, "[0.12, 0.36, 0.80]", "[0.12, 1.36, 0.80]"),
         "/palette/1/1: expected a number from 0 to 1"},
        {replaced(ok, "[0.12, 0.36, 0.80]", "[0.12, 0.36]"), "/palette/1: expected a colour [r, g, b]"},
        {replaced(ok, "\"style\": \"wing\"", "\"style\": \"wings\""), "/spoilers/1/style"},
        {replaced(ok, "\"treadBlocks\": 10", "\"treadBlocks\": 100"), "/tyres/1/treadBlocks"},
        {replaced(ok, "\"width\": 0.55", "\"widht\": 0.55"), "/tyres/0"},
        {replaced(ok, "\"spinSeconds\": 4.0", "\"spinSeconds\": 0"), "/spinSeconds"},
    };
    for (const Case& c : cases) {
        std::string e = errorOf(c.text);
        // rfind with position 0 matches at the start only, so the message has to begin with the
        // file name.
        EXPECT_EQ(e.rfind(kFile, 0), 0u) << e;
        EXPECT_NE(e.find(c.message), std::string::npos) << "expected " << c.message << " in: " << e;
    }
    // No prize can ever come up.
    std::string none = ok;
    // 30 and 0.5 are listed twice because each call changes one match: the first 30 becomes 0, and
    // the next call finds the second.
    for (const char* chance : {"\"chance\": 30,", "\"chance\": 22,", "\"chance\": 30,", "\"chance\": 8,",
                               "\"chance\": 6,", "\"chance\": 3,", "\"chance\": 0.5,", "\"chance\": 0.5,"})
        none = replaced(none, chance, "\"chance\": 0,");
    EXPECT_NE(errorOf(none).find("at least one prize with a chance above 0"), std::string::npos)
        << errorOf(none);
}

}  // namespace
}  // namespace br
