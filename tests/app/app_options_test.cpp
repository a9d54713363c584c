// The command line: what each accepted form sets, and a clear message for each bad one.
#include "app/app_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace br {
namespace {

// Lets the cases below pass a braced list. An empty result means the arguments were refused and
// error holds the reason. The views point at string literals, so they stay valid for the whole
// test.
std::optional<AppOptions> parse(std::vector<std::string_view> args, std::string& error) {
    return parseArgs(args, error);
}

TEST(AppOptions, AcceptedForms) {
    std::string error;
    auto none = parse({}, error);
    ASSERT_TRUE(none) << error;
    // The mode is Headless with or without the option, so modeGiven is what tells an explicit
    // choice from the default.
    EXPECT_FALSE(none->modeGiven);
    EXPECT_EQ(none->mode, RunMode::Headless);
    EXPECT_EQ(none->fps, 60);
    // Unset is different from zero: --seconds 0 further down is accepted and gives a value of 0.0.
    EXPECT_FALSE(none->seconds);
    EXPECT_TRUE(none->dataDir.empty());

    auto all = parse({"--headless", "--fps", "30", "--data-dir", "/tmp/br", "--seconds", "11"}, error);
    ASSERT_TRUE(all) << error;
    EXPECT_TRUE(all->modeGiven);
    EXPECT_EQ(all->fps, 30);
    EXPECT_EQ(all->dataDir, "/tmp/br");
    EXPECT_EQ(all->seconds, 11.0);

    // A value may follow as the next argument or be joined with an equals sign. 1000 is also the
    // highest frame rate accepted; 1001 is refused in the last test.
    auto joined = parse({"--fps=1000", "--seconds=0.5", "--data-dir=d"}, error);
    ASSERT_TRUE(joined) << error;
    EXPECT_EQ(joined->fps, 1000);
    EXPECT_EQ(joined->seconds, 0.5);
    EXPECT_EQ(joined->dataDir, "d");

    auto zero = parse({"--seconds", "0"}, error);
    ASSERT_TRUE(zero) << error;
    EXPECT_EQ(zero->seconds, 0.0);

    auto world = parse({"--world", "snow", "--quality", "low"}, error);
    ASSERT_TRUE(world) << error;
    EXPECT_EQ(world->world, "snow");
    // The scene is filled in because none was named; the desert case below names Racing, and that
    // choice is kept.
    EXPECT_EQ(world->scene, "FreeDrive") << "a world opens free drive";
    // Quality words become levels, low to 1 and high to 4. Without the option the level stays
    // unset instead of taking a default.
    EXPECT_EQ(world->quality, 1);
    EXPECT_EQ(world->at, "");
    auto placed = parse({"--world", "countryside", "--at", "main road bridge"}, error);
    ASSERT_TRUE(placed) << error;
    // A marker name with spaces arrives as one argument and is kept whole.
    EXPECT_EQ(placed->at, "main road bridge");
    auto raced = parse({"--world=desert", "--scene", "Racing", "--quality=high"}, error);
    ASSERT_TRUE(raced) << error;
    EXPECT_EQ(raced->scene, "Racing");
    EXPECT_EQ(raced->quality, 4);
    EXPECT_FALSE(none->quality);

    auto help = parse({"--help"}, error);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->help);
}

TEST(AppOptions, AdsSoakRunsHeadlessAndReportsTakeSeveralFiles) {
    std::string error;
    auto soak = parse({"--ads-soak", "30", "--fps", "30"}, error);
    ASSERT_TRUE(soak) << error;
    EXPECT_EQ(soak->adsSoakMinutes, 30.0);
    EXPECT_TRUE(soak->modeGiven);
    // The soak chooses headless mode itself and counts as a given mode, although --headless was
    // not passed.
    EXPECT_EQ(soak->mode, RunMode::Headless);
    auto report = parse({"--ads-report", "a.jsonl", "--ads-report=b.jsonl"}, error);
    ASSERT_TRUE(report) << error;
    // This option may be repeated and keeps the order of the files, whereas a second --fps is an
    // error.
    EXPECT_EQ(report->adsReport, (std::vector<std::string>{"a.jsonl", "b.jsonl"}));
}

// Messages are matched as parts of the full text, so a case can name just the piece that matters,
// such as the value that was given.
TEST(AppOptions, BadArgumentsAreRefusedWithAMessageNamingThem) {
    struct Case {
        std::vector<std::string_view> args;
        const char* message;
    };
    // Several cases sit on the edge between malformed and out of range. 29.97 is refused, not cut
    // to 29. Twenty nines do not fit a 64-bit integer, yet are reported as too large and not as no
    // number. nan and inf are words that number parsers commonly accept, so they need a refusal of
    // their own, while 1e9 is a proper number beyond the limit.
    const Case cases[] = {
        {{"--window-size"}, "unknown option '--window-size'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--fps"}, "--fps needs a value"},
        {{"--fps", "fast"}, "--fps expects a whole number of frames per second, got 'fast'"},
        {{"--fps", "29.97"}, "got '29.97'"},
        {{"--fps", ""}, "--fps expects a whole number"},
        {{"--fps", "0"}, "--fps must be positive, got '0'"},
        {{"--fps", "-60"}, "--fps must be positive"},
        {{"--fps", "1001"}, "--fps must be at most 1000"},
        {{"--fps", "99999999999999999999"}, "--fps must be at most 1000"},
        {{"--seconds", "soon"}, "--seconds expects a number of seconds, got 'soon'"},
        {{"--seconds", "nan"}, "--seconds expects a number"},
        {{"--seconds", "inf"}, "--seconds expects a number"},
        {{"--seconds", "-1"}, "--seconds must lie between 0 and"},
        {{"--seconds", "1e9"}, "--seconds must lie between 0 and"},
        {{"--seconds", "11s"}, "got '11s'"},
        {{"--data-dir", ""}, "--data-dir needs a directory"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--fps", "30", "--fps", "60"}, "--fps given twice"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--world", ""}, "--world needs a world name"},
        {{"--world", "snow", "--at", ""}, "--at needs the name of a marker"},
        {{"--at", "pickup"}, "--at applies only with --world"},
        {{"--quality", "ultra"}, "--quality needs low, medium or high, got 'ultra'"},
        {{"--ads-soak", "0"}, "--ads-soak expects minutes of play above 0"},
        {{"--ads-soak", "lots"}, "got 'lots'"},
        {{"--ads-soak", "1e6"}, "at most 1440"},
        {{"--ads-soak", "30", "--seconds", "5"}, "--ads-soak runs on its own"},
        {{"--ads-soak", "30", "--automation"}, "--ads-soak runs on its own"},
        {{"--ads-report", ""}, "--ads-report needs the name of an analytics file"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left from the previous one cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

}  // namespace
}  // namespace br
