#pragma once
// The preference store the game keeps on disk: an SQLite file in WAL mode behind an in-memory cache.
// Reads come from the cache; every write reaches the file before the call returns, so a killed
// process loses no acknowledged write. A write the file refuses (a full disk) stays pending and is
// written again, in order, every few seconds and at the next write, flush or close; callers can ask which
// keys are pending. A group of writes reaches the file in one transaction.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/memory_pref_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace br {

class SqlitePrefStore final : public MemoryPrefStore {
  public:
    /// Opens (or creates) the store file at `path`, creating missing parent directories. Never fails.
    /// The file is checked read-only first (integrity, layout, keys stored once, our application id), so
    /// a file that fails is left byte for byte as it was: it is renamed aside (never deleted, never over
    /// an earlier aside file) to `path.corrupt-<UTC time>[-n]` (`.foreign-` for another program's
    /// database) together with its -wal and -shm files, one error line names both paths, and the store
    /// starts from defaults in a fresh file. A file that can be read but not written (a read-only
    /// directory) is played from memory with its values. When no file can be used at all, the returned
    /// store keeps values in memory for this run. Each of these says so in one error line.
    /// The caller owns the store; not thread-safe (main thread only).
    static std::unique_ptr<PrefStore> open(const std::string& path);
    /// The saved values of `path` in a store that keeps changes in memory only and gives `reason` as its
    /// write problem; never writes to the file (defaults when it cannot be used as it is).
    static std::unique_ptr<PrefStore> openReadOnly(const std::string& path, const std::string& reason);

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    /// Writes what is pending, then checkpoints the write-ahead log so that written values survive a
    /// power loss, not just a killed process.
    void flush() override;

    PrefDurability durability(std::string_view key) const override;
    std::string writeProblem() const override;
    void beginGroup() override { ++groupDepth_; }
    void endGroup() override;
    void retryPending() override;
    /// Writes refused by the file and not yet written again.
    size_t pendingCount() const { return pending_.size() + (pendingClear_ ? 1 : 0); }
    /// How long refused writes wait before retryPending tries them again (a few seconds by default).
    void setRetryInterval(std::chrono::steady_clock::duration every) { retryEvery_ = every; }

    /// Exit status of a process stopped by stopAfterWrites.
    static constexpr int kStoppedExitCode = 86;
    /// Crash tests: ends the process at once (no destructors, nothing flushed, as a kill would) right
    /// after the `n`-th write from now has been handled: written to the file, or held in an open group.
    void stopAfterWrites(int n) {
        stopAfter_ = n;
        writesSeen_ = 0;
    }

  private:
    explicit SqlitePrefStore(std::string path) : path_(std::move(path)) {}
    /// Opens the checked file for writing; on failure returns the SQLite code and sets `why`.
    int openForWriting(bool stampId, std::string& why);
    void close();
    /// One write: straight to the file when nothing is pending, else queued behind what is.
    void write(std::string_view key, std::optional<Value> value);
    /// Writes every pending entry in one transaction; true when the file took them.
    bool writePending();
    int bindAndRun(std::string_view key, const std::optional<Value>& value);
    void reportFailure(std::string why, std::string_view what);
    /// Counts a write for stopAfterWrites.
    void countWrite();

    struct PendingWrite {
        std::string key;
        /// Nothing: the key was deleted.
        std::optional<Value> value;
    };

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    /// In the order written, one entry per key (the latest write wins); a pending delete-all goes first.
    std::vector<PendingWrite> pending_;
    bool pendingClear_ = false;
    std::string lastError_;
    /// The open group's writes, as pending_ (one entry per key, a delete-all first).
    int groupDepth_ = 0;
    std::vector<PendingWrite> group_;
    bool groupClear_ = false;
    std::chrono::steady_clock::duration retryEvery_ = std::chrono::seconds(3);
    std::chrono::steady_clock::time_point lastAttempt_{};
    int stopAfter_ = 0;
    int writesSeen_ = 0;
};

}  // namespace br
