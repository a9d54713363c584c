// The window's part of the command line: size, full screen, screenshots, scripted clicks and the first
// scene, and clear refusals of what does not fit together.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_options.h"

namespace br {
namespace {

TEST(WindowOptions, FlagsFillTheWindowOptions) {
    std::string error;
    // Mixes the two spellings of a value, "--width 800" and "--height=600". --click is the flag
    // that may be repeated; a second --width is refused in the test below.
    std::vector<std::string_view> args = {"--width",           "800",      "--height=600",    "--fullscreen",
                                          "--scene",           "MainMenu", "--screenshot",    "menu.png",
                                          "--frames",          "5",        "--layout=m.json", "--click",
                                          "CloseReawardPanel", "--click",  "PlayBtn"};
    auto o = parseArgs(args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_FALSE(o->modeGiven);  // the window is the front end without a mode flag
    EXPECT_EQ(o->window.width, 800);
    EXPECT_EQ(o->window.height, 600);
    EXPECT_TRUE(o->window.fullscreen);
    EXPECT_EQ(o->scene, "MainMenu");
    EXPECT_EQ(o->window.screenshot, "menu.png");
    EXPECT_EQ(o->window.frames, 5);
    EXPECT_EQ(o->window.layout, "m.json");
    // Clicks add up in command-line order, which matters because they are a script: the reward
    // panel is closed before PlayBtn is pressed.
    EXPECT_EQ(o->window.clicks, (std::vector<std::string>{"CloseReawardPanel", "PlayBtn"}));
    // Without --shrink the factor is 1, the lowest value the flag itself accepts.
    EXPECT_EQ(o->window.shrink, 1);
    EXPECT_EQ(o->window.fixedStep, 0.0);  // without --fps, frames take the time they took

    // Reference screenshots: fixed steps of 1/30 s, written four times smaller.
    auto steady = parseArgs(
        std::vector<std::string_view>{"--fps", "30", "--screenshot", "a.png", "--shrink", "4"}, error);
    ASSERT_TRUE(steady) << error;
    // --fps sets the step as its reciprocal: 30 gives 1/30 s, about 0.0333, whereas 0.0 above
    // stands for no fixed step.
    EXPECT_DOUBLE_EQ(steady->window.fixedStep, 1.0 / 30.0);
    EXPECT_EQ(steady->window.shrink, 4);

    // An empty command line is valid and gives the default 1280 by 720 window. The empty
    // screenshot name means that no picture was asked for.
    auto plain = parseArgs(std::vector<std::string_view>{}, error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->window.width, 1280);
    EXPECT_EQ(plain->window.height, 720);
    EXPECT_TRUE(plain->window.screenshot.empty());

    // --scene is not one of the window-only flags, so it is accepted with --headless, where
    // --screenshot, --shrink and --click are refused.
    auto headlessScene =
        parseArgs(std::vector<std::string_view>{"--headless", "--scene", "LevelSelection"}, error);
    ASSERT_TRUE(headlessScene) << error;
    EXPECT_EQ(headlessScene->scene, "LevelSelection");
}

TEST(WindowOptions, BadOrMismatchedFlagsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string_view> args;
        // Matched as a part of the error, so a row may stop before the offending value or the end
        // of the sentence.
        const char* message;
    };
    // Three kinds of refusal: a malformed or out-of-range value, a flag that needs --screenshot,
    // and a window flag given to another mode. The height of twenty nines does not fit in 64 bits,
    // yet it must be reported as out of range and not as "no number". An empty value counts as
    // missing for --screenshot, --scene and --click.
    const Case cases[] = {
        {{"--width", "wide"}, "--width expects a whole number of pixels, got 'wide'"},
        {{"--width", "10"}, "--width must lie between 64 and 16384, got '10'"},
        {{"--height", "99999999999999999999"}, "--height must lie between 64 and 16384"},
        {{"--width", "800", "--width", "900"}, "--width given twice"},
        {{"--screenshot", "a.png", "--frames", "0"}, "--frames must lie between 1 and 100000"},
        {{"--frames", "10"}, "--frames applies only with --screenshot"},
        {{"--layout", "l.json"}, "--layout applies only with --screenshot"},
        {{"--shrink", "2"}, "--shrink applies only with --screenshot"},
        {{"--screenshot", "a.png", "--shrink", "0"}, "--shrink must lie between 1 and 16"},
        {{"--screenshot", "a.png", "--shrink", "17"}, "--shrink must lie between 1 and 16"},
        {{"--headless", "--shrink", "2"}, "--shrink applies to the window only"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--scene", ""}, "--scene needs a scene name"},
        {{"--click", ""}, "--click needs the name of a button"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--headless", "--screenshot", "a.png"},
         "--screenshot applies to the window only; it does not go with --headless"},
        {{"--automation", "--click", "PlayBtn"},
         "--click applies to the window only; it does not go with --automation, whose window takes only"},
        {{"--headless", "--click", "PlayBtn"}, "--click applies to the window only"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseArgs(c.args, error)) << c.message;
        // find returns npos when the expected text is absent, and the full message is then printed
        // for comparison.
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

}  // namespace
}  // namespace br
