/*
 * Runs the analytics service against real temporary directories and checks two outputs of the same
 * event: what an AnalyticsCapture has seen in memory, and what ends up as JSON lines in
 * analytics.jsonl. The tests log through static calls that act on the Runtime alive at that
 * moment, so a Runtime is built before the first event. The file is then read back from disk and
 * compared with the names that were logged. Further tests cover a file that cannot be written,
 * logging from several threads, and rotation by size.
 */
#include "platform/services/analytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/store/pref_store.h"  // RuntimeOptions holds a store by unique_ptr
#include "support/temp_dir.h"

namespace br {
namespace {

using test::TempDir;

namespace fs = std::filesystem;

/// Parses every line of the analytics file; fails the test on a line that is not a JSON object.
std::vector<nlohmann::json> readEvents(const std::string& dir) {
    // A missing file is no error here: getline fails at once and the result is empty, so callers
    // check the number of lines before they index into it.
    std::ifstream in(dir + "/analytics.jsonl", std::ios::binary);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) {
        // With exceptions switched off, a bad line parses to a discarded value. That fails the
        // expectation below, yet the value is still appended, so positions keep matching line
        // numbers.
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << line;
        out.push_back(j);
    }
    return out;
}

double now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(Analytics, EventsAreCapturedInOrderAndWrittenAsJsonLines) {
    Log::setStderr(false);
    TempDir dir;
    Runtime rt(dir.runtimeOptions());
    AnalyticsCapture capture;
    // Names go through unchanged: ad events are sometimes whole sentences.
    const std::vector<std::string> names = {"MainMenu", "Tarn >> Interstitial \"High\" failed,\nretrying",
                                            "MainMenu", "\xff\xfe not utf-8", ""};
    // Wall-clock readings on both sides of the logging calls bracket the time stamps that the file
    // may hold.
    double before = now();
    for (const auto& n : names) Analytics::logEvent(n);
    double after = now();

    EXPECT_EQ(capture.events(), names);
    EXPECT_EQ(capture.count("MainMenu"), 2);
    // Counting compares whole names, so the prefix "Main" does not match the two "MainMenu"
    // events.
    EXPECT_EQ(capture.count("Main"), 0);
    // Taking returns the same list as events() and also empties the capture, so the next take
    // holds just the one later event.
    EXPECT_EQ(capture.take(), names);
    Analytics::logEvent("LevelComplete");
    EXPECT_EQ(capture.take(), std::vector<std::string>{"LevelComplete"});
    EXPECT_TRUE(capture.take().empty());

    auto lines = readEvents(dir.path());
    // The extra line is "LevelComplete". Emptying the capture has no effect on the file.
    ASSERT_EQ(lines.size(), names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(lines[i]["event"].is_string());
        if (i != 3) {  // the invalid bytes are replaced in the file
            EXPECT_EQ(lines[i]["event"], names[i]);
        }
        ASSERT_TRUE(lines[i]["time"].is_number_float());
        // One second of slack on both sides tolerates rounding and small clock adjustments.
        EXPECT_GE(lines[i]["time"].get<double>(), before - 1.0);
        EXPECT_LE(lines[i]["time"].get<double>(), after + 1.0);
    }
}

TEST(Analytics, EachRuntimeWritesToItsOwnDataDir) {
    Log::setStderr(false);
    TempDir first, second;
    {
        Runtime rt(first.runtimeOptions());
        Analytics::logEvent("one");
    }
    {
        Runtime rt(second.runtimeOptions());
        Analytics::logEvent("two");
    }
    {
        Runtime rt;  // no data directory: nothing is written anywhere
        AnalyticsCapture capture;
        Analytics::logEvent("three");
        EXPECT_EQ(capture.events(), std::vector<std::string>{"three"});
    }
    // The files are read after their runtimes have ended. One line in each shows that neither a
    // later runtime nor the one without a directory added to them.
    auto a = readEvents(first.path()), b = readEvents(second.path());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0]["event"], "one");
    EXPECT_EQ(b[0]["event"], "two");
}

TEST(Analytics, AFailingFileIsReportedOnceAndCapturesGoOn) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    Log::setStderr(false);
    TempDir dir;
    // The link is in place before the runtime starts, so whatever opens the analytics file reaches
    // the full device.
    fs::create_symlink("/dev/full", dir.path() + "/analytics.jsonl");  // every write fails: no space
    Runtime rt(dir.runtimeOptions());
    LogCapture log;
    AnalyticsCapture capture;
    for (int i = 0; i < 3; ++i) Analytics::logEvent("GamePlay");
    EXPECT_EQ(capture.count("GamePlay"), 3);
    // Three failed events leave one log line between them, while the capture above still counted
    // all three.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no longer written"));
}

// Ad callbacks log events from their own threads while captures come and go.
TEST(AnalyticsThreads, ConcurrentEventsAreAllKeptInPerThreadOrder) {
    Log::setStderr(false);
    TempDir dir;
    Runtime rt(dir.runtimeOptions());
    constexpr int kThreads = 4, kEvents = 400;
    AnalyticsCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The text "t:i" carries the thread and its own sequence number, so order can be
            // checked per thread although the threads interleave freely.
            for (int i = 0; i < kEvents; ++i)
                Analytics::logEvent(std::to_string(t) + ":" + std::to_string(i));
        });
    // Captures are created and destroyed 200 times during the logging, which exercises changes to
    // the set of listeners while events are being delivered. The outer capture must still miss
    // nothing.
    std::thread churn([] {
        for (int i = 0; i < 200; ++i) {
            AnalyticsCapture passing;
            (void)passing.count("0:0");
        }
    });
    for (auto& th : threads) th.join();
    churn.join();

    auto checkOrder = [&](const std::vector<std::string>& events) {
        // Four threads with 400 events give 1600 entries. A failed ASSERT returns from this lambda
        // alone, so the second check still runs.
        ASSERT_EQ(events.size(), size_t{kThreads * kEvents});
        // Holds the sequence number expected next from each thread. After "2:0" the entry for
        // thread 2 is 1, so "2:5" would fail as a gap and a second "2:0" as a duplicate.
        std::vector<int> next(kThreads, 0);
        for (const auto& e : events) {
            int t = std::stoi(e.substr(0, e.find(':')));
            ASSERT_EQ(std::stoi(e.substr(e.find(':') + 1)), next[t]++) << e;
        }
    };
    checkOrder(capture.events());
    std::vector<std::string> fromFile;
    for (auto& j : readEvents(dir.path())) fromFile.push_back(j["event"].get<std::string>());
    checkOrder(fromFile);
}

TEST(Analytics, TheFileIsRotatedBySizeKeepingTheNewestFiles) {
    TempDir dir;
    // A file left by an earlier run counts towards the size.
    std::ofstream(dir.file("analytics.jsonl")) << std::string(250, ' ') << "\n";
    // Set before the runtime exists. The checks below fix the meaning of the 2: files ".1" and
    // ".2" remain beside the current one, and ".3" does not appear.
    Analytics::setFileRotation(300, 2);
    {
        Runtime rt(dir.runtimeOptions());
        for (int i = 0; i < 100; ++i) Analytics::logEvent("E" + std::to_string(i));
    }
    std::vector<std::string> names;
    std::vector<std::string> lines;  // oldest first
    for (const char* suffix : {".2", ".1", ""}) {
        const std::string path = dir.file(std::string("analytics.jsonl") + suffix);
        ASSERT_TRUE(fs::exists(path)) << path;
        // A file may pass 300 bytes by less than 64, which leaves room for the event line that
        // crosses the limit.
        EXPECT_LT(fs::file_size(path), 300u + 64u) << path;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            // The padding line of 250 blanks is not JSON, so it is skipped here instead of failing
            // the test as readEvents would.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object()) lines.push_back(j["event"]);
        }
    }
    EXPECT_FALSE(fs::exists(dir.file("analytics.jsonl.3")));
    // What is kept is the newest run of events, in order, ending with the last one.
    ASSERT_FALSE(lines.empty());
    // How many events survive depends on line length, so the start is read from the data: if the
    // oldest kept line is "E90", the rest must be E91 to E99 without a gap.
    const int first = std::stoi(lines.front().substr(1));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "E" + std::to_string(first + static_cast<int>(i)));
    EXPECT_EQ(lines.back(), "E99");
    // The rotation setting was made outside any runtime, so it is set again to 1 MiB and three
    // files for tests that run later in this process.
    Analytics::setFileRotation(1u << 20, 3);
}

}  // namespace
}  // namespace br
