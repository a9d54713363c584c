// The command-line flags of the automation driver: --automation (alone or with --headless) and --platform.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_options.h"

namespace br {
namespace {

// The two mode flags can come in either order: --automation decides the mode whenever it is there,
// with or without --headless. With --platform alone no mode is named, and the result reads
// Headless.
TEST(AutomationOptions, FlagsSetModeAndPlatform) {
    struct Case {
        std::vector<std::string_view> args;
        RunMode mode;
        const char* platform;
    };
    const Case cases[] = {
        {{"--automation"}, RunMode::Automation, "desktop"},
        {{"--headless", "--automation"}, RunMode::Automation, "desktop"},
        {{"--automation", "--headless"}, RunMode::Automation, "desktop"},
        {{"--headless", "--automation", "--platform", "android"}, RunMode::Automation, "android"},
        {{"--headless", "--platform=desktop"}, RunMode::Headless, "desktop"},
        {{"--platform", "android"}, RunMode::Headless, "android"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = parseArgs(c.args, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->mode, c.mode) << c.args.size();
        // The last row is the one that starts with --platform. It has no mode flag, so modeGiven
        // is not required to be true there.
        EXPECT_TRUE(o->modeGiven || c.args[0] == "--platform");
        EXPECT_EQ(o->platform, c.platform);
    }
}

// A refusal is an empty result plus a message in `error`. The "Android" row shows that platform
// names are matched with their case, and --seconds is turned down because of the mode, not because
// the flag is unknown.
TEST(AutomationOptions, BadFlagsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--automation", "--platform", "ios"}, "--platform expects android or desktop, got 'ios'"},
        {{"--automation", "--platform", "Android"}, "--platform expects android or desktop"},
        {{"--automation", "--platform"}, "--platform needs a value"},
        {{"--automation", "--automation"}, "--automation given twice"},
        {{"--automation=1"}, "--automation takes no value"},
        {{"--automation", "--seconds", "5"}, "--seconds does not apply with --automation"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseArgs(c.args, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace br
