// The preference store against a full disk, damaged and foreign files, and a directory it may not write.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/sqlite_pref_store.h"
#include "platform/store/store_file_check.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace br {
namespace {

using test::FullDisk;
using test::TempDir;
namespace fs = std::filesystem;

// Puts the preference store through full disks, bad files and a read-only directory by preparing
// real files in temporary directories, opening the store on them and checking its answers, its log
// lines and the file left behind. Raw SQLite helpers build files the store did not write, and
// whole-file reads show whether its bytes changed. Inner scopes matter: leaving one closes the
// store, which writes what is pending, so what a later open reads came from disk. The last test
// checks the directory lock by contending for it within one process.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns nothing because ASSERT_EQ leaves the function with a bare return. It leaves only this
// function, so the caller goes on with a test already marked as failed.
void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << sql;
}

/// Builds a database file at `path` with plain SQL, outside the store, in rollback-journal mode.
void makeDatabase(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // With no write-ahead log, everything is in the main file once the connection closes. The
    // byte-for-byte comparisons depend on that.
    exec(db, "PRAGMA journal_mode=DELETE");
    exec(db, sql);
    sqlite3_close(db);
}

// The semicolon lets more statements follow. The bare constant is still needed where its text goes
// into sqlite_master, because SQLite keeps a table's SQL there without one.
const std::string kTable = std::string(kPrefsTableSql) + ";";

TEST(SqlitePrefStoreFullDisk, WritesRefusedByAFullDiskAreWrittenOnceThereIsRoom) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    // Declared outside the inner scope so that the disk is still under the test's control while
    // the store closes.
    FullDisk disk;
    {
        LogCapture log;
        auto store = SqlitePrefStore::open(path);
        store->setInt("coins", 1);
        store->setString("note", "before");
        // Both keys already have older values from when there was room, so the reopen at the end
        // can tell a stale row from the latest write.
        disk.setFull(true);
        for (int32_t v = 5000; v <= 5004; ++v) store->setInt("coins", v);
        store->deleteKey("note");
        store->setString("sound", "off");
        EXPECT_GT(disk.refusedWrites(), 0);
        // The game keeps showing what it was told, and callers can tell it is not saved yet.
        EXPECT_EQ(store->getInt("coins"), 5004);
        EXPECT_EQ(store->durability("coins"), PrefDurability::Pending);
        // A deletion counts as a write: the key is gone for callers but stays pending until the
        // file has lost it too.
        EXPECT_EQ(store->durability("note"), PrefDurability::Pending);
        EXPECT_NE(store->writeProblem().find("full"), std::string::npos) << store->writeProblem();
        EXPECT_EQ(log.count("cannot save 'coins'"), 1) << "one error line for the whole run of failures";

        disk.setFull(false);
        store->setInt("gems", 3);  // the next write carries the pending ones
        // No flush is called: writing "gems" alone takes "coins" from pending to saved and clears
        // the problem text.
        EXPECT_EQ(store->durability("coins"), PrefDurability::Saved);
        EXPECT_EQ(store->writeProblem(), "");
        EXPECT_EQ(log.count("pending writes saved"), 1);
    }
    // The first store and its memory are gone, so these values come from the file: the last of the
    // five numbers, the deletion and the new string.
    auto store = SqlitePrefStore::open(path);
    EXPECT_EQ(store->getInt("coins"), 5004);
    EXPECT_EQ(store->getInt("gems"), 3);
    EXPECT_FALSE(store->hasKey("note"));
    EXPECT_EQ(store->getString("sound"), "off");
}

// Every case starts with "coins" saved as 1, makes its changes while the disk is full, gets room
// again, then closes and reopens. What the reopened store shows must equal the result of the
// changes in the order they were made.
TEST(SqlitePrefStoreFullDisk, PendingWritesAreWrittenAtFlushAndAtCloseInTheOrderMade) {
    struct Case {
        const char* name;
        std::function<void(PrefStore&)> whileFull;
        std::function<void(PrefStore&)> afterRoom;  // the write, flush or close that carries them
        std::function<void(const PrefStore&)> check;
    };
    const Case cases[] = {
        {"flush", [](PrefStore& s) { s.setInt("coins", 7); }, [](PrefStore& s) { s.flush(); },
         [](const PrefStore& s) { EXPECT_EQ(s.getInt("coins"), 7); }},
        {"close", [](PrefStore& s) { s.setInt("coins", 8); }, [](PrefStore&) {},
         [](const PrefStore& s) { EXPECT_EQ(s.getInt("coins"), 8); }},
        {"delete all, then a write",
         [](PrefStore& s) {
             // Order decides the result here: replayed after the write, the deletion would take
             // "Level" with it, and left out, it would leave the saved "coins" in place.
             s.deleteAll();
             s.setInt("Level", 4);
         },
         [](PrefStore&) {},
         [](const PrefStore& s) {
             EXPECT_FALSE(s.hasKey("coins"));
             EXPECT_EQ(s.getInt("Level"), 4);
         }},
        {"retyped",
         [](PrefStore& s) {
             // One key goes through a whole number, a string, a deletion and a float. Only the
             // last may survive, and 0.5 has an exact binary form, so it can be compared with
             // plain equality.
             s.setInt("k", 1);
             s.setString("k", "one");
             s.deleteKey("k");
             s.setFloat("k", 0.5f);
         },
         [](PrefStore&) {}, [](const PrefStore& s) { EXPECT_EQ(s.getFloat("k"), 0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        FullDisk disk;
        {
            auto store = SqlitePrefStore::open(path);
            store->setInt("coins", 1);
            disk.setFull(true);
            c.whileFull(*store);
            // Room returns before the carrying step. Where that step is empty, only the store's
            // destruction at the end of the scope is left to write the changes.
            disk.setFull(false);
            c.afterRoom(*store);
        }
        // Capture starts after the refused writes, whose error lines are expected, so the count of
        // zero covers the reopening alone.
        LogCapture log;
        auto store = SqlitePrefStore::open(path);
        EXPECT_EQ(log.lines().size(), 0u);
        c.check(*store);
    }
}

TEST(SqlitePrefStoreFullDisk, WritesStillRefusedAtCloseAreNamedInAnErrorLine) {
    TempDir dir;
    FullDisk disk;
    LogCapture log;
    {
        // The disk is still full when this scope ends, and the log outlives the store because the
        // expected line is written while it closes.
        auto store = SqlitePrefStore::open(dir.file("prefs.db"));
        disk.setFull(true);
        store->setInt("coins", 9);
    }
    EXPECT_EQ(log.count("writes could not be saved before closing"), 1);
    EXPECT_EQ(log.count(": coins."), 1);
}

// Files the store must not use. Each is moved aside exactly as it was on disk, with nothing added.
TEST(SqlitePrefStoreOpen, BadFilesAreMovedAsideByteForByteWithAClearLine) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* message;
        const char* tag;
    };
    const Case cases[] = {
        {"damaged page",
         [](const std::string& path) {
             makeDatabase(path, kTable + "INSERT INTO prefs VALUES('coins', 0, 1234);");
             // Scribble over the table's page, past the file header.
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096 + 8);
             f << std::string(64, '\x07');
         },
         "cannot be read (", "corrupt"},
        {"a key stored twice",
         [](const std::string& path) {
             // A table keyed on more than the key takes two "coins" rows; then its layout is renamed to
             // the store's own, as damage could leave it.
             makeDatabase(
                 path,
                 "CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value, PRIMARY KEY(key, "
                 "type, value)) WITHOUT ROWID;"
                 "INSERT INTO prefs VALUES('coins', 0, 1), ('coins', 0, 5000);"
                 "PRAGMA writable_schema=ON;"
                 "UPDATE sqlite_master SET sql = '" +
                     std::string(kPrefsTableSql) + "' WHERE name = 'prefs';");
         },
         "cannot be read (integrity check: row not in PRIMARY KEY order", "corrupt"},
        {"another program's database",
         [](const std::string& path) {
             makeDatabase(path, "CREATE TABLE users(name TEXT); INSERT INTO users VALUES('a');");
         },
         "is not a preferences file of this game (it is another database (it holds table users))", "foreign"},
        {"our layout beside other tables",
         [](const std::string& path) { makeDatabase(path, kTable + "CREATE TABLE extra(x);"); },
         "is not a preferences file of this game", "foreign"},
        {"another program's id",
         [](const std::string& path) { makeDatabase(path, kTable + "PRAGMA application_id=1234;"); },
         "belongs to another program (application id 1234)", "foreign"},
        {"a prefs table of another layout",
         [](const std::string& path) { makeDatabase(path, "CREATE TABLE prefs(k, v);"); },
         "its prefs table is laid out differently", "foreign"},
        {"no tables and another program's version",
         [](const std::string& path) { makeDatabase(path, "PRAGMA user_version=7;"); },
         "is not a preferences file of this game (it is another program's database (no tables, user_version "
         "7))",
         "foreign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        c.make(path);
        const std::string before = readFile(path);
        ASSERT_FALSE(fs::exists(path + "-wal"));

        LogCapture log;
        auto store = SqlitePrefStore::open(path);
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find(c.message), std::string::npos) << lines[0].text;
        EXPECT_EQ(lines[0].text.find('\n'), std::string::npos) << "one line: " << lines[0].text;
        const std::string marker = path + "." + c.tag + "-";
        size_t at = lines[0].text.find(marker);
        ASSERT_NE(at, std::string::npos) << lines[0].text;
        const std::string aside = lines[0].text.substr(at, lines[0].text.find('\'', at) - at);
        EXPECT_EQ(readFile(aside), before) << "the copy kept for recovery must be what was on disk";
        EXPECT_FALSE(fs::exists(aside + "-wal"));
        EXPECT_FALSE(fs::exists(aside + "-shm"));

        // A fresh store took its place and works.
        EXPECT_FALSE(store->hasKey("coins"));
        store->setInt("coins", 5);
        EXPECT_EQ(store->durability("coins"), PrefDurability::Saved);
    }
}

TEST(SqlitePrefStoreOpen, SavesOfEarlierVersionsAndEmptyFilesAreKept) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    // What earlier versions wrote: the same table, no application id.
    makeDatabase(path, kTable + "INSERT INTO prefs VALUES('coins', 0, 1234);");
    LogCapture log;
    {
        auto store = SqlitePrefStore::open(path);
        EXPECT_EQ(store->getInt("coins"), 1234);
    }
    // The temporary stream creates a file of zero bytes and closes it at the end of the statement.
    std::ofstream(dir.file("empty.db"), std::ios::binary);
    { SqlitePrefStore::open(dir.file("empty.db"))->setInt("gems", 2); }
    // The store that wrote "gems" was a temporary, destroyed at the end of its own statement, so
    // this open reads a closed file.
    EXPECT_EQ(SqlitePrefStore::open(dir.file("empty.db"))->getInt("gems"), 2);
    // makeDatabase set no application id, so the stamp can only have come from the store's open
    // above.
    EXPECT_EQ(checkStoreFile(path).stamped, true) << "stamped once opened for writing";
    EXPECT_EQ(log.lines().size(), 0u);
}

/// Runs `body` in a child process that cannot write `dir` (as another user when we are root, for whom
/// permissions do not apply); returns the child's exit status.
int runWhereDirIsReadOnly(const std::string& dir, const std::function<int()>& body) {
    // Root ignores write permission, so for root the child switches to another user, who must then
    // be able to enter the directory and read its files. Anyone else only has to take write
    // permission from their own directory.
    const bool root = geteuid() == 0;
    if (root) {
        chmod(dir.c_str(), 0755);
        for (const auto& e : fs::directory_iterator(dir)) chmod(e.path().c_str(), 0644);
    } else {
        chmod(dir.c_str(), 0555);
    }
    pid_t child = fork();
    if (child == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        // Status 90 keeps a failed switch apart from the body's own codes.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        // _exit skips exit handlers and the destructors of the caller's objects, so the child does
        // not delete the temporary directory that the parent still uses.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Restored only after the child has ended, or it could find the directory writable again. The
    // owner needs write permission back to remove the contents.
    chmod(dir.c_str(), 0700);
    // 99 stands for a child that was killed by a signal and so has no exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(SqlitePrefStoreOpen, AReadableSaveInADirectoryThatCannotBeWrittenIsPlayedFromMemory) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    {
        auto store = SqlitePrefStore::open(path);
        store->setInt("coins", 1234);
        store->setString("UnlockedPlayer3", "Purchased");
    }
    const std::string before = readFile(path);
    // Failures come back as numbers because the child has its own copy of the test state, and an
    // EXPECT that failed there would never reach the parent.
    int status = runWhereDirIsReadOnly(dir.path(), [&] {
        LogCapture log;
        auto store = SqlitePrefStore::open(path);
        if (store->getInt("coins") != 1234) return 1;
        if (store->getString("UnlockedPlayer3") != "Purchased") return 2;
        if (log.count("can be read but not written") != 1) return 3;
        store->setInt("coins", 1300);  // played from memory
        if (store->getInt("coins") != 1300) return 4;
        if (store->durability("coins") != PrefDurability::MemoryOnly) return 5;
        return 0;
    });
    EXPECT_EQ(status, 0) << "1-2: saved values not shown, 3: no clear line, 4-5: not played from memory";
    // The 1300 set in the child must not have reached the file, which still holds the bytes saved
    // before.
    EXPECT_EQ(readFile(path), before);
}

TEST(DataDirLock, OneHolderAtATimeAndTheSecondLearnsWho) {
    TempDir dir;
    DataDirLock::Result first = DataDirLock::acquire(dir.path());
    ASSERT_NE(first.lock, nullptr) << first.why;
    // flock is per open file, so a second open in this process contends like another copy would.
    DataDirLock::Result second = DataDirLock::acquire(dir.path());
    EXPECT_EQ(second.lock, nullptr);
    EXPECT_TRUE(second.inUse);
    EXPECT_EQ(second.why, "process " + std::to_string(getpid()));
    // Dropping the lock object releases the directory, so the next attempt succeeds. That lock is
    // a temporary and is gone again after its statement.
    first.lock.reset();
    EXPECT_NE(DataDirLock::acquire(dir.path()).lock, nullptr);

    // No lock file can be made where there is no directory: not "in use", and it says why.
    DataDirLock::Result none = DataDirLock::acquire(dir.file("missing"));
    EXPECT_EQ(none.lock, nullptr);
    EXPECT_FALSE(none.inUse);
    EXPECT_NE(none.why.find("cannot open"), std::string::npos) << none.why;
}

TEST(SqlitePrefStoreGroups, ARefusedGroupStaysPendingAsOneAndTheFrameRetriesItWithoutAnotherWrite) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    FullDisk disk;
    auto buy = [](PrefStore& store) {
        PrefWriteGroup purchase(store);
        store.setInt("coins", 98000);
        store.setString("UnlockedPlayer3", "Purchased");
    };
    {
        LogCapture log;
        auto store = SqlitePrefStore::open(path);
        store->setInt("coins", 100000);
        disk.setFull(true);
        buy(*store);
        // The game goes on as if bought; callers can tell it is not saved yet.
        EXPECT_EQ(store->getInt("coins"), 98000);
        EXPECT_EQ(store->durability("coins"), PrefDurability::Pending);
        EXPECT_EQ(store->durability("UnlockedPlayer3"), PrefDurability::Pending);
        EXPECT_EQ(log.count("free some disk space"), 1) << "says what to do";
    }
    // Closed while the disk was still full: none of the group reached the file.
    disk.setFull(false);
    {
        auto store = SqlitePrefStore::open(path);
        EXPECT_EQ(store->getInt("coins"), 100000);
        EXPECT_FALSE(store->hasKey("UnlockedPlayer3"));
    }

    // Refused, then the disk has room again: a frame after the retry interval writes the group.
    auto opened = SqlitePrefStore::open(path);
    auto* store = dynamic_cast<SqlitePrefStore*>(opened.get());
    ASSERT_NE(store, nullptr);
    store->setRetryInterval(std::chrono::hours(1));
    RuntimeOptions o;
    o.store = std::move(opened);
    Runtime rt(std::move(o));
    disk.setFull(true);
    buy(rt.prefs());
    disk.setFull(false);
    auto onDisk = [&] {
        std::map<std::string, std::string> rows;
        for (auto& [key, value] : checkStoreFile(path).rows)
            rows[key] = std::holds_alternative<int32_t>(value) ? std::to_string(std::get<int32_t>(value))
                                                               : std::get<std::string>(value);
        return rows;
    };
    rt.tick(1.0 / 60.0);
    EXPECT_EQ(store->pendingCount(), 2u) << "not before the interval";
    EXPECT_EQ(onDisk()["coins"], "100000");
    store->setRetryInterval(std::chrono::seconds(0));
    rt.tick(1.0 / 60.0);
    EXPECT_EQ(store->pendingCount(), 0u);
    EXPECT_EQ(store->durability("coins"), PrefDurability::Saved);
    EXPECT_EQ(onDisk()["coins"], "98000");
    EXPECT_EQ(onDisk()["UnlockedPlayer3"], "Purchased");
}

/// Runs `body` in a child process as a user other than the files' owner when we are root (for whom
/// permissions do not apply), with `seconds` to finish (a store that blocks fails); returns its status.
int runAsPlayer(const std::string& dir, const std::function<int()>& body, unsigned seconds = 20) {
    const bool root = geteuid() == 0;
    if (root) chmod(dir.c_str(), 0777);
    pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(dir.c_str(), 0700);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Files the store may read but must not write, or must not even open: it plays from memory, says why and
// what to do in one line, and leaves them as they are.
TEST(SqlitePrefStoreOpen, FilesItMayNotWriteOrOpenArePlayedFromMemoryAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* message;
        int32_t coins;  // what the store shows
    };
    const Case cases[] = {
        {"a read-only file in a writable directory",
         [](const std::string& path) {
             SqlitePrefStore::open(path)->setInt("coins", 1234);
             chmod(path.c_str(), 0444);
         },
         "can be read but not written (the file is read-only); playing from memory with its 1 values; "
         "changes made in this run are not kept: make the file and its directory writable to keep them.",
         1234},
        {"a named pipe", [](const std::string& path) { mkfifo(path.c_str(), 0666); },
         "is not a regular file (it is a named pipe); it is left as it is and preferences are kept in memory",
         0},
        {"a symbolic link to nothing",
         [](const std::string& path) { ASSERT_EQ(symlink("elsewhere.db", path.c_str()), 0); },
         "is not a regular file (it is a symbolic link to 'elsewhere.db', which does not exist)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        c.make(path);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        const int status = runAsPlayer(dir.path(), [&] {
            LogCapture log;
            auto store = SqlitePrefStore::open(path);
            auto lines = log.lines();
            if (lines.size() != 1 || lines[0].text.find(c.message) == std::string::npos) {
                for (auto& l : lines) std::fprintf(stderr, "line: %s\n", l.text.c_str());
                return 1;
            }
            if (store->getInt("coins") != c.coins) return 2;
            store->setInt("coins", 9);
            if (store->getInt("coins") != 9 || store->durability("coins") != PrefDurability::MemoryOnly)
                return 3;
            if (store->writeProblem().empty()) return 4;
            return 0;
        });
        EXPECT_EQ(status, 0) << "1: not the line, 2: not its values, 3-4: not played from memory, 114: hung";
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtime, before.st_mtime);
        EXPECT_FALSE(fs::exists(dir.file("elsewhere.db")));
    }
}

// A run killed in a directory that has since become read-only leaves its latest values in the -wal
// only, and no -shm: they are still what the player sees.
TEST(SqlitePrefStoreOpen, AKilledRunsLogWithoutItsShmIsStillReadInADirectoryThatCannotBeWritten) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    pid_t child = fork();
    if (child == 0) {
        Log::setStderr(false);
        auto store = SqlitePrefStore::open(path);
        store->setInt("coins", 4321);
        store->setString("UnlockedPlayer3", "Purchased");
        _exit(0);  // killed: no checkpoint, the values are in the log
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    fs::remove(path + "-shm");
    status = runWhereDirIsReadOnly(dir.path(), [&] {
        LogCapture log;
        auto store = SqlitePrefStore::open(path);
        if (store->getInt("coins") != 4321) return 1;
        if (store->getString("UnlockedPlayer3") != "Purchased") return 2;
        if (log.count("can be read but not written") != 1) return 3;
        return 0;
    });
    EXPECT_EQ(status, 0) << "1-2: the log's values are not shown, 3: no clear line";
    EXPECT_FALSE(fs::exists(path + "-shm"));
}

TEST(DataDirLock, ALockThatIsASymbolicLinkIsNotFollowedAndNotTaken) {
    TempDir dir;
    ASSERT_EQ(symlink("nowhere", dir.file("lock").c_str()), 0);
    DataDirLock::Result r = DataDirLock::acquire(dir.path());
    EXPECT_EQ(r.lock, nullptr);
    EXPECT_FALSE(r.inUse);
    EXPECT_NE(r.why.find("cannot open"), std::string::npos) << r.why;
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
}

}  // namespace
}  // namespace br
