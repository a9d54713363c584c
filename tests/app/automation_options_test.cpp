// The command-line flags of the automation driver: --automation (in a window, or with --headless), its
// window's size and --platform.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_options.h"

namespace br {
namespace {

// The rows cover three rules: the order of --headless and --automation makes no difference, the
// platform is "desktop" unless named, and a command line without a mode flag still yields
// RunMode::Headless.
TEST(AutomationOptions, FlagsSetModeAndPlatform) {
    struct Case {
        std::vector<std::string_view> args;
        RunMode mode;
        const char* platform;
        // Separate from mode because --headless can accompany --automation: mode is then
        // Automation, and only this field tells whether a window is wanted.
        bool headless;
    };
    const Case cases[] = {
        {{"--automation"}, RunMode::Automation, "desktop", false},
        {{"--automation", "--width", "915", "--height", "412"}, RunMode::Automation, "desktop", false},
        {{"--headless", "--automation"}, RunMode::Automation, "desktop", true},
        {{"--automation", "--headless"}, RunMode::Automation, "desktop", true},
        {{"--headless", "--automation", "--platform", "android"}, RunMode::Automation, "android", true},
        {{"--headless", "--platform=desktop"}, RunMode::Headless, "desktop", true},
        {{"--platform", "android"}, RunMode::Headless, "android", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = parseArgs(c.args, error);
        // Stops the test here on a refusal, since the checks below dereference o.
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->mode, c.mode) << c.args.size();
        // The last row has no mode flag, so modeGiven is not required of it.
        EXPECT_TRUE(o->modeGiven || c.args[0] == "--platform");
        EXPECT_EQ(o->platform, c.platform);
        EXPECT_EQ(o->headless, c.headless) << c.args.size();
    }
}

TEST(AutomationOptions, BadFlagsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string_view> args;
        // A part of the message is enough, as it is looked up with find: the "Android" row leaves
        // out the quoted value. That row also shows that platform names are case-sensitive.
        const char* error;
    };
    const Case cases[] = {
        {{"--automation", "--platform", "ios"}, "--platform expects android or desktop, got 'ios'"},
        {{"--automation", "--platform", "Android"}, "--platform expects android or desktop"},
        {{"--automation", "--platform"}, "--platform needs a value"},
        {{"--automation", "--automation"}, "--automation given twice"},
        {{"--automation=1"}, "--automation takes no value"},
        {{"--automation", "--seconds", "5"}, "--seconds does not apply with --automation"},
        {{"--automation", "--screenshot", "a.png"}, "pictures come from its screenshot command"},
        {{"--headless", "--automation", "--width", "915"}, "--width applies to the window only"},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refusal is an empty result with the reason left in error, so both are checked.
        EXPECT_FALSE(parseArgs(c.args, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace br
