/*
 * Checks the preference stores at three levels: a contract run against both the memory and the
 * SQLite store, durability tests for the SQLite file, and the choice and creation of the data
 * directory. The SQLite tests write through one store, close it by leaving its scope, then open
 * the same path again and compare. They also kill a writing process, plant corrupt files and use
 * an impossible path, reading the log capture to see what opening reported. The captures are
 * created before the store is opened, since that is when the messages appear.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/memory_pref_store.h"
#include "platform/store/sqlite_pref_store.h"
#include "support/temp_dir.h"

namespace br {
namespace {

using test::TempDir;

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which fails any comparison with the bytes a
// test expects.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same contract holds for both stores.
enum class Kind { Memory, Sqlite };

// The parameter picks the store, and the tests use it through the PrefStore interface alone, so
// both must give the same answers.
class PrefStoreContract : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        if (GetParam() == Kind::Memory)
            store = std::make_unique<MemoryPrefStore>();
        else
            store = SqlitePrefStore::open(dir.file("prefs.db"));
    }
    TempDir dir;
    // Declared after the directory and so destroyed before it, which closes the database while its
    // directory still exists.
    std::unique_ptr<PrefStore> store;
};

TEST_P(PrefStoreContract, AbsentKeysYieldTheCallersDefault) {
    EXPECT_EQ(store->getInt("coins"), 0);
    EXPECT_EQ(store->getInt("Level", 1), 1);
    EXPECT_EQ(store->getFloat("MasterVolume", 1.0f), 1.0f);
    EXPECT_EQ(store->getString("sound", "on"), "on");
    EXPECT_EQ(store->getString("sound"), "");
    EXPECT_FALSE(store->hasKey("coins"));
    // An absent key has no type at all, which separates it from a key that holds zero or an empty
    // string.
    EXPECT_EQ(store->typeOf("coins"), std::nullopt);
}

TEST_P(PrefStoreContract, AKeyHoldsOneValueOfOneType) {
    store->setInt("k", 7);
    EXPECT_EQ(store->getInt("k"), 7);
    // Reading with the wrong type yields the caller's default and does not convert: the stored 7
    // reads as -1.0 here, not 7.0.
    EXPECT_EQ(store->getFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(store->getString("k", "d"), "d");

    store->setFloat("k", 2.5f);  // replaces the integer
    EXPECT_EQ(store->typeOf("k"), PrefType::Float);
    EXPECT_EQ(store->getInt("k", -1), -1);
    EXPECT_EQ(store->getFloat("k"), 2.5f);

    store->setString("k", "Purchased");
    EXPECT_EQ(store->typeOf("k"), PrefType::String);
    EXPECT_EQ(store->getFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(store->getString("k"), "Purchased");
    // Names are case-sensitive.
    EXPECT_FALSE(store->hasKey("K"));
}

TEST_P(PrefStoreContract, DeleteRemovesKeys) {
    store->setInt("a", 1);
    store->setInt("b", 2);
    store->deleteKey("a");
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_EQ(store->getInt("b"), 2);
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("b"));
}

// The lambda gives the instances readable names in place of the indices 0 and 1.
INSTANTIATE_TEST_SUITE_P(Stores, PrefStoreContract, ::testing::Values(Kind::Memory, Kind::Sqlite),
                         [](const auto& info) { return info.param == Kind::Memory ? "Memory" : "Sqlite"; });

TEST(SqlitePrefStore, ValuesSurviveReopening) {
    TempDir dir;
    const std::string path = dir.file("sub/dir/prefs.db");  // parents are created
    // Keys and values that would break SQL if spliced into it, and an embedded NUL.
    const std::string tricky = "x'); DROP TABLE prefs; --";
    // The explicit length is needed: built from the literal alone, the string would end at the NUL
    // and hold just "a".
    const std::string withNul("a\0b", 3);
    {
        // The inner scope destroys the store, so the reads below come from the file and not from
        // anything held in memory.
        auto store = SqlitePrefStore::open(path);
        store->setInt("coins", -500);
        store->setInt("big", 2147483647);
        store->setFloat("XAIX", 0.1f);
        store->setFloat("nan", std::nanf(""));
        store->setString("UnlockedPlayer3", "Purchased");
        store->setString(tricky, tricky);
        store->setString(withNul, withNul);
        store->setInt("gone", 1);
        store->deleteKey("gone");
        store->setInt("retyped", 3);
        store->setString("retyped", "three");
    }
    auto store = SqlitePrefStore::open(path);
    EXPECT_EQ(store->getInt("coins"), -500);
    EXPECT_EQ(store->getInt("big"), 2147483647);
    // Exact comparison is valid, because a float widened to SQLite's double and narrowed again
    // keeps its value.
    EXPECT_EQ(store->getFloat("XAIX"), 0.1f);
    // NaN is not equal to itself, so it needs its own check.
    EXPECT_TRUE(std::isnan(store->getFloat("nan")));
    EXPECT_EQ(store->getString("UnlockedPlayer3"), "Purchased");
    EXPECT_EQ(store->getString(tricky), tricky);
    EXPECT_EQ(store->getString(withNul), withNul);
    EXPECT_FALSE(store->hasKey("gone"));
    EXPECT_EQ(store->typeOf("retyped"), PrefType::String);
    EXPECT_EQ(store->getString("retyped"), "three");
}

// Built by append: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string in optimised builds.
std::string numberedKey(int32_t i) {
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

// A child writes in a loop and reports each acknowledged value; after SIGKILL every acknowledged
// write must be in the file.
TEST(SqlitePrefStore, KilledWriterLosesNoAcknowledgedWrite) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The fork comes before any store is opened. SQLite connections must not be carried across a
    // fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        Log::setStderr(false);
        auto store = SqlitePrefStore::open(path);
        for (int32_t i = 0; i < 1000000; ++i) {
            // The order defines what an acknowledgement means: the numbered key and "last" are
            // both stored before i goes into the pipe, so a value the parent receives stands for
            // two finished writes.
            store->setInt(numberedKey(i), i);
            store->setInt("last", i);
            // _exit ends the child without running the exit handlers or flushing the stream
            // buffers it inherited from the test process.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
        _exit(0);
    }
    // The parent must drop its own copy of the write end, otherwise the draining loop after the
    // kill would never reach end of file.
    close(fds[1]);
    int32_t acked = -1, v = 0;
    while (acked < 300 && read(fds[0], &v, sizeof v) == sizeof v) acked = v;
    // SIGKILL cannot be caught, so the child gets no chance to flush or close its database.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(fds[0], &v, sizeof v) == sizeof v) acked = v;  // acknowledgements sent before the kill
    close(fds[0]);
    // Confirms that the signal ended the child. A child that stopped on its own would leave a file
    // that proves nothing about interruption.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(acked, 300);

    LogCapture log;
    auto store = SqlitePrefStore::open(path);
    EXPECT_EQ(log.lines().size(), 0u) << "the killed writer's file must open cleanly";
    int32_t last = store->getInt("last", -1);
    EXPECT_GE(last, acked);
    // If 412 is the last value received, the file may hold 412 or 413: the child may have stored
    // 413 and been killed before writing it to the pipe.
    EXPECT_LE(last, acked + 1);  // one write may have landed without its acknowledgement
    // Checking every key, not just the last, would reveal a hole in the middle of the sequence.
    for (int32_t i = 0; i <= acked; ++i) ASSERT_EQ(store->getInt(numberedKey(i), -1), i) << i;
    store->setInt("after", 1);
    EXPECT_EQ(store->getInt("after"), 1);
}

TEST(SqlitePrefStore, CorruptFilesAreMovedAsideNeverOverwritten) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    const std::string first(5000, '\x5a');
    const std::string second = "this is not a database, just some text that got here";

    std::vector<std::string> asides;
    // The second round puts garbage over the healthy database left by the first, so the same path
    // is corrupted twice and two aside names are needed.
    for (const std::string& garbage : {first, second}) {
        writeFile(path, garbage);
        // The log has to move along with its database. Left behind, it would sit next to the fresh
        // file under the name SQLite looks for.
        writeFile(path + "-wal", "stale log");
        LogCapture log;
        auto store = SqlitePrefStore::open(path);
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        // The closing quote right after the path makes this match the original file name, not the
        // longer aside name.
        EXPECT_NE(lines[0].text.find(path + "'"), std::string::npos) << lines[0].text;
        // The aside name is in the line; pick it out and check the bytes were kept there.
        size_t at = lines[0].text.find(path + ".corrupt-");
        ASSERT_NE(at, std::string::npos) << lines[0].text;
        // Takes the text from the start of the aside name up to its closing quote, which leaves
        // the full path of the moved file.
        std::string aside = lines[0].text.substr(at, lines[0].text.find('\'', at) - at);
        EXPECT_EQ(readFile(aside), garbage);
        EXPECT_EQ(readFile(aside + "-wal"), "stale log");
        asides.push_back(aside);

        // In the second round this also shows that the 42 stored in the first did not carry over
        // into the fresh store.
        EXPECT_FALSE(store->hasKey("coins"));
        store->setInt("coins", 42);
    }
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_EQ(readFile(asides[0]), first) << "the second corruption must not overwrite the first aside file";

    // The fresh file is a working store.
    LogCapture log;
    auto store = SqlitePrefStore::open(path);
    EXPECT_EQ(log.lines().size(), 0u);
    // This value comes from the second round, written after the recovery and read back through a
    // new connection.
    EXPECT_EQ(store->getInt("coins"), 42);
}

TEST(SqlitePrefStore, UnusableLocationFallsBackToMemory) {
    TempDir dir;
    // A regular file in the place of the parent directory makes the path impossible to create,
    // whatever the user's permissions are.
    writeFile(dir.file("blocker"), "a file where a directory should be");
    LogCapture log;
    auto store = SqlitePrefStore::open(dir.file("blocker/prefs.db"));
    // Opening still returns a usable store, so callers get one even when nothing can be saved.
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count("keeping preferences in memory"), 1);
    store->setInt("coins", 3);
    EXPECT_EQ(store->getInt("coins"), 3);
}

TEST(DataDir, FollowsXdgDataHomeThenHome) {
    // An absolute XDG path is used as given. An empty, relative or unset one falls back to the
    // directory under HOME.
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    } cases[] = {
        {"/xdg", "/xdg/backroad"},
        {"", "/home/tester/.local/share/backroad"},
        {"relative/dir", "/home/tester/.local/share/backroad"},
        {nullptr, "/home/tester/.local/share/backroad"},
    };
    setenv("HOME", "/home/tester", 1);
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The null case is replaced by a text, because streaming a null character pointer is
        // undefined.
        EXPECT_EQ(defaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(DataDir, EnsureDirCreatesParents) {
    TempDir dir;
    const std::string nested = dir.file("a/b/c");
    EXPECT_TRUE(ensureDir(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(ensureDir(nested));  // already there
    writeFile(dir.file("f"), "x");
    // The path exists but is a file, so existence alone does not count as success.
    EXPECT_FALSE(ensureDir(dir.file("f")));
    EXPECT_FALSE(ensureDir(""));
}

}  // namespace
}  // namespace br
