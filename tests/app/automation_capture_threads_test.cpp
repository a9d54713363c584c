// Log lines and analytics events reach the driver's capture from any thread (the ad layer logs from its
// callback threads) while the main thread takes them: none lost, none twice, the bound kept.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/automation.h"
#include "platform/core/log.h"
#include "platform/services/analytics.h"

namespace br {
namespace {

TEST(AutomationCaptureThreads, EveryLineAndEventIsTakenOnce) {
    Log::setStderr(false);
    AutomationCapture capture;
    constexpr int kThreads = 4, kEach = 1500;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t, &finished] {
            for (int i = 0; i < kEach; ++i) {
                std::string id = std::to_string(t) + ":" + std::to_string(i);
                Log::info(id);
                Analytics::logEvent(id);
            }
            ++finished;
        });
    std::multiset<std::string> lines, events;
    auto drain = [&] {
        size_t dropped = 0;
        for (const LogLine& l : capture.takeLogs(dropped)) lines.insert(l.text);
        EXPECT_EQ(dropped, 0u);
        for (const std::string& e : capture.takeEvents()) events.insert(e);
    };
    // Taking while the workers write is the point of the test.
    while (finished.load() < kThreads) {
        drain();
        std::this_thread::yield();
    }
    for (auto& w : workers) w.join();
    drain();
    ASSERT_EQ(lines.size(), size_t(kThreads) * kEach);
    ASSERT_EQ(events.size(), size_t(kThreads) * kEach);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; i += 499) {
            std::string id = std::to_string(t) + ":" + std::to_string(i);
            EXPECT_EQ(lines.count(id), 1u) << id;
            EXPECT_EQ(events.count(id), 1u) << id;
        }
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

TEST(AutomationCaptureThreads, KeepsTheNewestLinesAndCountsTheRest) {
    Log::setStderr(false);
    AutomationCapture capture;
    const size_t extra = 25;
    std::thread writer([&] {
        for (size_t i = 0; i < AutomationCapture::kMaxLogLines + extra; ++i) Log::warning(std::to_string(i));
    });
    writer.join();
    size_t dropped = 0;
    auto lines = capture.takeLogs(dropped);
    EXPECT_EQ(dropped, extra);
    ASSERT_EQ(lines.size(), AutomationCapture::kMaxLogLines);
    EXPECT_EQ(lines.front().text, std::to_string(extra));
    EXPECT_EQ(lines.back().text, std::to_string(AutomationCapture::kMaxLogLines + extra - 1));
    capture.takeLogs(dropped);
    EXPECT_EQ(dropped, 0u);  // counted once
}

}  // namespace
}  // namespace br
