/*
 * Four threads write numbered lines into one capture while a fifth keeps adding and removing other
 * sinks. Once all have joined, the captured texts are parsed back to show that no line was lost,
 * that the lines of one thread kept their order and that each line kept its level.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"

namespace br {
namespace {

// Ad callbacks log from their own threads while the main thread adds and removes sinks.
TEST(LogThreads, ConcurrentLinesAreAllKeptInPerThreadOrder) {
    Log::setStderr(false);
    constexpr int kThreads = 4, kLines = 400;
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                std::string text = std::to_string(t) + ":" + std::to_string(i);
                if (i % 3 == 0)
                    Log::warning(text);
                else
                    Log::info(text);
            }
        });
    // Changes the set of sinks and reads a capture while lines are still arriving.
    std::thread churn([] {
        for (int i = 0; i < 200; ++i) {
            LogCapture passing;
            int id = Log::addSink([](const LogLine&) {});
            (void)passing.contains("0:0");
            Log::removeSink(id);
        }
    });
    for (auto& th : threads) th.join();
    churn.join();

    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
    // next[t] is the number expected next from thread t. Threads may interleave freely, as in 0:0,
    // 1:0, 0:1.
    std::vector<int> next(kThreads, 0);
    for (const auto& l : lines) {
        int t = std::stoi(l.text.substr(0, l.text.find(':')));
        int i = std::stoi(l.text.substr(l.text.find(':') + 1));
        ASSERT_EQ(i, next[t]++) << l.text;
        EXPECT_EQ(l.level, i % 3 == 0 ? LogLevel::Warning : LogLevel::Info) << l.text;
    }
}

}  // namespace
}  // namespace br
