/*
 * Checks that game content loads as a whole or is refused with a message naming the file, the
 * place in it and what was expected. Failing calls go through errorOf, which turns the thrown
 * ContentError into text that is searched for the expected message, so the wording is part of what
 * is tested. The parsers for level panels and links are fed text directly; the tests of a full
 * load work on a temporary directory with one thing broken in it. Tests that load or ask for game
 * content construct a Runtime first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "scenes/game_content.h"
#include "support/temp_dir.h"

namespace br {
namespace {

namespace fs = std::filesystem;

// Only ContentError is turned into text; any other exception passes through and fails the test
// under its own name.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

TEST(GameContentTest, ShippedFilesLoad) {
    Runtime rt;
    loadGameContent(contentDir());
    const GameContent& c = gameContent();
    EXPECT_TRUE(c.loaded);
    EXPECT_GT(c.levels.main, 0);
    EXPECT_FALSE(c.links.rateUsPrefix.empty());
}

TEST(GameContentTest, MalformedLevelPanelsNameThePlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The parser stops at the first problem, and the order matters here: the last two cases also
    // have empty panels, yet the error must name /locked or /playableLevels. The value 21 lies
    // just above the limit of 20.
    const Case cases[] = {
        {R"({"locked":true,"playableLevels":6,"panels":{"main":6,"race":6,"desert":6}})",
         "content/levels.json: /panels: expected a member \"snow\""},
        {R"({"locked":true,"playableLevels":6,"panels":{"main":21,"race":6,"desert":6,"snow":6}})",
         "content/levels.json: /panels/main: expected an integer from 0 to 20, found 21"},
        {R"({"locked":"yes","playableLevels":6,"panels":{}})",
         "content/levels.json: /locked: expected true or false, found a string"},
        {R"({"locked":false,"playableLevels":-1,"panels":{}})",
         "content/levels.json: /playableLevels: expected an integer from 0 to 100, found -1"},
    };
    for (const Case& c : cases) {
        // The name given to fromText opens the message, so no file needs to exist on disk.
        std::string err =
            errorOf([&] { parseLevelPanels(ContentFile::fromText(c.text, "content/levels.json").root()); });
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
}

TEST(GameContentTest, LinksMustBeWebAddressesWithPlainUniqueNames) {
    Runtime rt;
    const std::string good = R"({"name":"Privacy","caption":"Privacy","url":"https://example.com/p"})";
    struct Case {
        std::string text;
        const char* message;
    };
    // Each case must be refused for the reason given even if another rule is broken too. Four
    // copies of the same link repeat a name as well, but the count is reported first; two copies
    // stay within the limit of 3, so the second one, /links/1, is named as the duplicate.
    const Case cases[] = {
        {R"({"rateUsPrefix":"market://details?id=","links":[]})",
         "content/links.json: /rateUsPrefix: expected an http or https address prefix, found "
         "\"market://details?id=\""},
        {R"({"rateUsPrefix":"https://s.example.com/?id=","links":[{"name":"A","caption":"A","url":"file:///etc/passwd"}]})",
         "content/links.json: /links/0/url: expected an http or https address, found \"file:///etc/passwd\""},
        {R"({"rateUsPrefix":"https://s.example.com/?id=","links":[{"name":"a b","caption":"A","url":"https://e.com"}]})",
         "content/links.json: /links/0/name: expected a name of letters and digits, found \"a b\""},
        {R"({"rateUsPrefix":"https://s.example.com/?id=","links":[)" + good + "," + good + "]}",
         "content/links.json: /links/1/name: expected a name not used before, found \"Privacy\""},
        {R"({"rateUsPrefix":"https://s.example.com/?id=","links":[)" + good + "," + good + "," + good + "," +
             good + "]}",
         "content/links.json: /links: expected at most 3 links, found 4"},
    };
    for (const Case& c : cases) {
        std::string err = errorOf([&] {
            parseLinks(ContentFile::fromText(c.text, "content/links.json").root(), "content/links.json");
        });
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
}

TEST(GameContentTest, AFailedLoadKeepsWhatWasLoaded) {
    Runtime rt;
    loadGameContent(contentDir());
    // Copied by value, since the content behind the reference might change during the second load.
    const int before = gameContent().levels.main;
    test::TempDir dir;
    // The directory gets a good links.json and a bad levels.json and nothing else, so the expected
    // error relies on levels.json being reported ahead of any absent file.
    std::filesystem::copy_file(std::filesystem::path(contentDir()) / "links.json", dir.file("links.json"));
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(dir.file("levels.json")) << R"({"locked":true,"playableLevels":6,"panels":{"main":"ten"}})";
    std::string err = errorOf([&] { loadGameContent(dir.path()); });
    EXPECT_NE(err.find("levels.json: /panels/main: expected an integer, found a string"), std::string::npos)
        << err;
    // A load that throws must not leave half of the new content behind; the earlier panel count
    // has to survive.
    EXPECT_EQ(gameContent().levels.main, before);
}

TEST(GameContentTest, MissingContentFallsBackToDefaultsWithAnError) {
    const char* old = std::getenv("BACKROAD_CONTENT_DIR");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards `old` serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("BACKROAD_CONTENT_DIR", "/nonexistent/content", 1);
    LogCapture log;
    {
        // The inner block ends the Runtime's life while the variable still points to the absent
        // directory; the environment is restored only after that.
        Runtime rt;
        // Nothing here calls loadGameContent: asking for the content is enough, and a failure on
        // this path is logged and replaced by defaults instead of thrown.
        const GameContent& c = gameContent();
        EXPECT_TRUE(c.loaded);
        EXPECT_EQ(c.levels.playableLevels, LevelPanelsContent{}.playableLevels);
        EXPECT_TRUE(c.links.links.empty());
    }
    // A variable that was not set before must be removed again, not left set to an empty text, so
    // that later tests find the environment as it was.
    if (old)
        ::setenv("BACKROAD_CONTENT_DIR", saved.c_str(), 1);
    else
        ::unsetenv("BACKROAD_CONTENT_DIR");
    EXPECT_TRUE(log.contains(LogLevel::Error, "/nonexistent/content/levels.json: cannot be read"));
}

// Every kind of content file is read strictly: a typo in any of them stops start-up with its place.
TEST(GameContentTest, ATypoInAnyContentFileIsNamed) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    // The ads.json cases search for a long stretch of text because only the first match is
    // replaced, and the match must fall in the banner format that the message names. A misspelt
    // optional-looking key gets a suggestion, whereas "lockd" is reported as the missing member
    // "locked".
    const Case cases[] = {
        {"ads.json", "\"fill\": 0.85, \"latencySeconds\": [0.3, 1.5], \"valueMicros\": 400",
         "\"fil\": 0.85, \"latencySeconds\": [0.3, 1.5], \"valueMicros\": 400",
         "ads.json: /simulated/formats/banner/fil: unknown field; did you mean \"fill\"?"},
        {"levels.json", "\"locked\"", "\"lockd\"", "levels.json: /: expected a member \"locked\""},
        {"ads.json", "\"fill\": 0.85, \"latencySeconds\": [0.3, 1.5], \"valueMicros\": 400",
         "\"fill\": 250, \"latencySeconds\": [0.3, 1.5], \"valueMicros\": 400",
         "ads.json: /simulated/formats/banner/fill: expected a number from 0 to 1, found 250"},
    };
    for (const Case& c : cases) {
        Runtime rt;
        test::TempDir dir;
        fs::copy(contentDir(), dir.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::ifstream in(dir.file(c.file));
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(c.from);
        // Stops if the shipped file has changed so that the text is gone; otherwise the file would
        // load unbroken and the failure would be hard to explain.
        ASSERT_NE(at, std::string::npos) << c.file << ": the fixture no longer applies";
        text.replace(at, std::strlen(c.from), c.to);
        std::ofstream(dir.file(c.file), std::ios::trunc) << text;
        std::string err = errorOf([&] { loadGameContent(dir.path()); });
        EXPECT_NE(err.find(c.message), std::string::npos) << c.file << " got: " << err;
    }
}

/// A copy of the shipped content (worlds included) in `to`.
void copyContent(const std::string& to) { fs::copy(contentDir(), to, fs::copy_options::recursive); }

// Replaces only the first occurrence, so `from` must be long enough to pick out the right entry.
// The assertion leaves this function but not the test that called it: the caller goes on with the
// unedited file and fails again on the missing error.
void editFile(const std::string& path, const std::string& from, const std::string& to) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
}

// A name one content file gives that no other has used to start silently and fail only when played.
TEST(GameContentTest, ANameNoWorldHasStopsStartUpWithTheFileTheLevelAndTheName) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> edit;
        const char* message;
    };
    // The edits keep the JSON well-formed, so the errors must come from checking names across
    // files, from reading a path or from a missing member. "checkpoint 99", for instance, is a
    // valid string and fails only because the racetrack world has no such marker.
    const Case cases[] = {
        {"a mission's world",
         [](const std::string& d) {
             editFile(d + "/missions.json", R"({"world": "countryside", "objective": "Pick up)",
                      R"({"world": "nowhere", "objective": "Pick up)");
         },
         "missions.json: level 1: no world \"nowhere\""},
        {"a mission's marker",
         [](const std::string& d) {
             editFile(d + "/missions.json", R"("pickup": "level 1 pickup")", R"("pickup": "level 1 pickpu")");
         },
         "missions.json: level 1: "},
        {"a race's road",
         [](const std::string& d) {
             editFile(d + "/race_levels.json", R"("road": "circuit")", R"("road": "circiut")");
         },
         "race_levels.json: race level 1: no road \"circiut\" in world \"racetrack\""},
        {"a race's marker",
         [](const std::string& d) {
             editFile(d + "/race_levels.json", R"("checkpoint 1", "checkpoint 2")",
                      R"("checkpoint 1", "checkpoint 99")");
         },
         "race_levels.json: race level 1: no marker \"checkpoint 99\" in world \"racetrack\""},
        {"a world file that is a directory",
         [](const std::string& d) {
             // The file has to be removed first, since a directory can't be created where a file
             // of that name exists.
             fs::remove(d + "/worlds/racetrack.json");
             fs::create_directory(d + "/worlds/racetrack.json");
         },
         "worlds/racetrack.json: cannot be read (it is a directory)"},
        {"a broken daily rewards file",
         [](const std::string& d) { std::ofstream(d + "/daily_rewards.json", std::ios::trunc) << "{}"; },
         "daily_rewards.json: /: expected a member \"rewards\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // Copies into a subdirectory that does not exist yet, so the copy creates it and never
        // meets existing files, which copyContent does not overwrite.
        const std::string content = dir.file("content");
        copyContent(content);
        c.edit(content);
        Runtime rt;
        LogCapture quiet;
        const std::string err = errorOf([&] { loadGameContent(content); });
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
        // The whole error must fit on one line, whichever file it comes from.
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    }
}

}  // namespace
}  // namespace br
