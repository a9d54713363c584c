#pragma once
// The preference store the game keeps on disk: an SQLite file in WAL mode behind an in-memory cache.
// Reads come from the cache; every write reaches the file before the call returns, so a killed
// process loses no acknowledged write.

#include <memory>
#include <string>
#include <string_view>

#include "platform/store/memory_pref_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace br {

class SqlitePrefStore final : public MemoryPrefStore {
  public:
    /// Opens (or creates) the store file at `path`, creating missing parent directories. Never fails:
    /// a file that cannot be read as a store is renamed aside (never deleted, never over an earlier
    /// aside file) to `path.corrupt-<UTC time>[-n]` together with its -wal and -shm files, one error
    /// line names both paths, and the store starts from defaults in a fresh file. When no file can be
    /// used at all, the returned store keeps values in memory for this run (again with one error line).
    /// The caller owns the store; not thread-safe (main thread only).
    static std::unique_ptr<PrefStore> open(const std::string& path);

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    /// Writes are already in the file; this also checkpoints the write-ahead log so that they
    /// survive a power loss, not just a killed process.
    void flush() override;

  private:
    explicit SqlitePrefStore(std::string path) : path_(std::move(path)) {}
    enum class OpenResult { Ok, Busy, Unusable };
    /// Opens the file, checks it and loads every row; on failure `why` says what went wrong.
    OpenResult tryOpen(std::string& why);
    void close();
    /// Loads every row into the cache; returns SQLITE_DONE or the failing SQLite code.
    int loadRows();
    void upsert(std::string_view key, const Value& value);
    /// Runs a prepared statement to completion and resets it; reports the first of a run of failed
    /// writes as "cannot <action><key>".
    void runWrite(sqlite3_stmt* stmt, std::string_view action, std::string_view key = {});

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    bool writeFailing_ = false;
};

}  // namespace br
