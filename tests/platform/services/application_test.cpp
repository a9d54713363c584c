/*
 * Checks which URLs reach the opener, which quality levels are kept, and that settings end with
 * the Runtime they were made under. The fixture swaps the URL opener for a lambda that records the
 * URL and answers with a flag, so openURL is tested without a browser. Refusals are read back
 * through the log capture. The tests outside the fixture build their own Runtime, because they
 * control its lifetime or its options.
 */
#include "platform/services/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/store/pref_store.h"  // RuntimeOptions holds a store by unique_ptr

namespace br {
namespace {

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setStderr(false);
        // The lambda captures the fixture, so it must not be called once this test object is gone.
        Application::setUrlOpener([this](std::string_view url) {
            opened.emplace_back(url);
            return opens;
        });
    }
    Runtime rt;
    LogCapture log;
    std::vector<std::string> opened;
    bool opens = true;
};

TEST_F(ApplicationTest, OpensOnlyWellFormedWebUrls) {
    struct Case {
        std::string url;
        bool accepted;
    } cases[] = {
        {"http://x.org/a", true},
        {"HTTPS://x.org", true},
        {"https://x.org:8080/path?q=1#top", true},
        {"http://[::1]:80/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"http://", false},
        {"http:///path", false},
        {"http://user@/", false},
        {"https://user:pw@host/", false},
        {"https://host@evil.example/", false},
        {"https://x.org/a@b", true},
        {"http://x.org:80a/", false},
        {"http://[::1/", false},
        {"http://[::1]x/", false},
        {"https://a b", false},
        {"ftp://x", false},
        {"; rm -rf /", false},
        {"http://x.org/\n", false},
        {"http://x.org/\x7f", false},
        {"", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        // Empties the capture, so the count of one below covers this URL alone.
        log.take();
        EXPECT_EQ(Application::openURL(c.url), c.accepted) << c.url;
        if (c.accepted) {
            // Comparing whole vectors also proves that the opener ran exactly once.
            EXPECT_EQ(opened, std::vector<std::string>{c.url}) << "handed over unchanged";
        } else {
            EXPECT_TRUE(opened.empty()) << c.url;
            auto lines = log.take();
            ASSERT_EQ(lines.size(), 1u) << c.url;
            EXPECT_NE(lines[0].text.find("refused"), std::string::npos) << lines[0].text;
            EXPECT_EQ(lines[0].text.find('\n'), std::string::npos) << "one line, whatever the URL holds";
        }
    }
}

TEST_F(ApplicationTest, ReportsWhetherTheOpenerTookTheUrl) {
    opens = false;
    // The URL is well formed and reaches the opener, so this false is the opener's own answer, not
    // a refusal.
    EXPECT_FALSE(Application::openURL("https://x.org"));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ApplicationTest, OutOfRangeQualityLevelsAreIgnoredWithAWarning) {
    EXPECT_EQ(Application::qualityLevel(), Application::kDefaultQualityLevel);
    Application::setQualityLevel(5);
    EXPECT_EQ(Application::qualityLevel(), 5);
    // Both neighbours of the range 0 to 5 and one value far outside. The level must stay 5, not be
    // clamped: clamping -1 would give 0.
    for (int bad : {-1, 6, 1000}) {
        log.take();
        Application::setQualityLevel(bad);
        EXPECT_EQ(Application::qualityLevel(), 5) << bad;
        EXPECT_TRUE(log.contains(LogLevel::Warning, "quality level " + std::to_string(bad))) << bad;
    }
    Application::setQualityLevel(0);
    EXPECT_EQ(Application::qualityLevel(), 0);
}

TEST(Application, StateBelongsToTheRuntime) {
    Log::setStderr(false);
    {
        // The inner scope destroys this Runtime before the next one is built, so a setting that
        // survived would show up in the checks on the fresh one.
        Runtime rt;
        Application::quit();
        Application::setQualityLevel(1);
        Application::setTargetFrameRate(30);
        Application::setSleepTimeout(SleepTimeout::NeverSleep);
        Application::setInternetReachability(NetworkReachability::NotReachable);
        Application::setIdentifier("com.other.game");
        EXPECT_TRUE(Application::quitRequested());
        EXPECT_EQ(Application::targetFrameRate(), 30);
        EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::NeverSleep);
        EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
        EXPECT_EQ(Application::identifier(), "com.other.game");
    }
    Runtime fresh;
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_EQ(Application::qualityLevel(), Application::kDefaultQualityLevel);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Application::identifier(), "com.backroad.game");
    EXPECT_EQ(Application::platform(), RuntimePlatform::Desktop);
}

TEST(Application, PlatformComesFromTheRuntimeOptions) {
    RuntimeOptions options;
    options.platform = "android";
    Runtime rt(std::move(options));
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
}

}  // namespace
}  // namespace br
