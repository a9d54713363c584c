/*
 * Fills a capture that has room for three lines past its limit, and checks which lines it gives up
 * and which of those losses take() reports.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace br {
namespace {

TEST(LogCaptureTest, ABoundedCapturePushesOutTakenLinesFirstAndCountsOnlyUntakenOnesAsDropped) {
    Log::setStderr(false);
    LogCapture capture(3);
    Log::info("a");
    Log::info("b");
    EXPECT_EQ(capture.take().size(), 2u);
    Log::info("c");
    Log::info("d");  // pushes out "a", which was already taken
    // Starts nonzero, so the check for 0 below proves that take() wrote to it.
    size_t dropped = 7;
    auto lines = capture.take(&dropped);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "c");
    EXPECT_EQ(dropped, 0u);

    for (const char* t : {"e", "f", "g", "h", "i"}) Log::info(t);  // two untaken lines cannot be kept
    lines = capture.take(&dropped);
    EXPECT_EQ(dropped, 2u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.front().text, "g");
    // take() does not remove lines: i has been handed out and is still found.
    EXPECT_TRUE(capture.contains("i"));
    EXPECT_FALSE(capture.contains("e"));
    Log::setStderr(true);
}

}  // namespace
}  // namespace br
