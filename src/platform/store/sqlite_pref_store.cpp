/*
 * Keeps preferences in an SQLite file and mirrors them in the inherited in-memory cache. Opening
 * first judges the file through a separate read-only check, then hands back either a store with a
 * live connection or a memory store filled with whatever could be read. Setters and deletions go
 * to the file as single statements until one is refused; from then on changes queue in pending_
 * and go out together in one transaction. A group collects its changes in group_ and joins that
 * queue when its outermost level ends. lastError_ is non-empty while a refusal stands, which also
 * limits error logging.
 */
#include "platform/store/sqlite_pref_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/store_file_check.h"

namespace br {
namespace {

// These codes are stored in the type column and must match the ones the file check uses when
// loading: a row whose code does not fit its stored value is skipped there, and its key reads as a
// default.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// The connection's message is the more specific one; the generic text for the code serves when
// there is no connection or its message is empty.
std::string sqliteWhy(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg && *msg ? msg : sqlite3_errstr(rc);
}

/// Runs `sql` and reads the first column of its first row; returns SQLITE_ROW on success.
int firstText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // The text belongs to the statement and dies with sqlite3_finalize, so it is copied out
        // first. A NULL column becomes an empty string.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out = text ? text : "";
    }
    // Finalizing is a no-op on the null statement that a failed prepare leaves, so both paths can
    // share it.
    sqlite3_finalize(stmt);
    return rc;
}

/// A store that keeps this run's values in memory, starting from `rows`, and says why.
std::unique_ptr<PrefStore> memoryStore(
    const std::vector<std::pair<std::string, MemoryPrefStore::Value>>& rows, std::string reason) {
    auto store = std::make_unique<MemoryPrefStore>();
    for (const auto& [key, value] : rows) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            store->setInt(key, *i);
        else if (const float* f = std::get_if<float>(&value))
            store->setFloat(key, *f);
        else
            store->setString(key, std::get<std::string>(value));
    }
    store->setWriteProblem(std::move(reason));
    return store;
}

}  // namespace

std::unique_ptr<PrefStore> SqlitePrefStore::open(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) ensureDir(parent.string());
    const std::string quoted = "Preferences file '" + path + "'";

    // The check comes before openForWriting, which may create the file, switch its journal mode or
    // stamp it; by then it is too late to leave a rejected file untouched.
    StoreFileCheck check = checkStoreFile(path);
    // This holds just the path until openForWriting succeeds, so the early returns below destroy
    // it without touching the file.
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(path));
    std::string why;
    switch (check.verdict) {
        case StoreFileVerdict::Busy:
            // Another process holds the file; moving it aside would take its data away from it.
            Log::error(quoted + " is in use (" + check.why +
                       "); keeping preferences in memory for this run.");
            return memoryStore({}, "the file is in use by another process");
        case StoreFileVerdict::Unreadable:
            Log::error(quoted + " cannot be read (" + check.why +
                       "); it is left as it is and preferences are kept in memory for this run: make it "
                       "readable and writable to keep progress.");
            return memoryStore({}, "the file cannot be read");
        case StoreFileVerdict::NotAFile:
            Log::error(quoted + " is not a regular file (" + check.why +
                       "); it is left as it is and preferences are kept in memory for this run: remove it, "
                       "or start with another --data-dir, to keep progress.");
            return memoryStore({}, "the file is not a regular file");
        case StoreFileVerdict::Corrupt:
        case StoreFileVerdict::Foreign: {
            const bool foreign = check.verdict == StoreFileVerdict::Foreign;
            const std::string what =
                foreign ? " is not a preferences file of this game (" : " cannot be read (";
            std::string moveWhy;
            // The tag becomes part of the new name, as in path.corrupt-<UTC time>. An empty result
            // means the move failed, and then nothing is created at path.
            std::string aside = moveStoreAside(path, foreign ? "foreign" : "corrupt", moveWhy);
            if (aside.empty()) {
                Log::error(quoted + what + check.why + ") nor moved aside (" + moveWhy +
                           "); keeping preferences in memory for this run.");
                return memoryStore({}, "the file cannot be used nor moved aside");
            }
            if (store->openForWriting(true, why) == SQLITE_OK) {
                Log::error(quoted + what + check.why + "); moved it aside to '" + aside +
                           "' and starting from defaults.");
                return store;
            }
            Log::error(quoted + what + check.why + "); moved it aside to '" + aside +
                       "', but a fresh file cannot be created (" + why +
                       "); keeping preferences in memory for this run.");
            return memoryStore({}, "a fresh file cannot be created");
        }
        case StoreFileVerdict::Missing:
            // The database itself is absent here, so a hit means that a -wal, -shm or -journal
            // file was left behind.
            if (anyStoreFileExists(path)) {
                // Side files without their database would be replayed into the fresh one.
                std::string moveWhy;
                // The name returned is the one the database would have had; the side files carry
                // it with their own suffixes added.
                std::string aside = moveStoreAside(path, "orphan", moveWhy);
                Log::warning(quoted + " is missing but its side files were there; " +
                             (aside.empty() ? "they cannot be moved (" + moveWhy + ")"
                                            : "moved them to '" + aside + "'") +
                             ".");
            }
            if (store->openForWriting(true, why) == SQLITE_OK) return store;
            Log::error(quoted + " cannot be created (" + why +
                       "); keeping preferences in memory for this run.");
            return memoryStore({}, "the file cannot be created");
        case StoreFileVerdict::Usable:
            break;
    }
    // A usable file without our application id, such as an older save with id 0, is stamped now
    // and counts as ours at the next check.
    if (store->openForWriting(!check.stamped, why) != SQLITE_OK) {
        // Typically a read-only directory: the saved values still stand, they just cannot change.
        Log::error(quoted + " can be read but not written (" + why + "); playing from memory with its " +
                   std::to_string(check.rows.size()) +
                   " values; changes made in this run are not kept: make the file and its directory "
                   "writable to keep them.");
        return memoryStore(check.rows, "the file can be read but not written");
    }
    // put fills the cache alone. Going through setInt and its siblings would write each loaded
    // value back to the file.
    for (auto& [key, value] : check.rows) store->put(key, std::move(value));
    // Skipped rows stay in the file until their key is written or deleted, or everything is
    // cleared.
    if (check.skipped > 0)
        Log::warning(quoted + ": ignored " + std::to_string(check.skipped) +
                     " entries of unknown type; their keys read as defaults.");
    return store;
}

std::unique_ptr<PrefStore> SqlitePrefStore::openReadOnly(const std::string& path, const std::string& reason) {
    StoreFileCheck check = checkStoreFile(path);
    // Whatever the verdict, the caller's reason is reported as the write problem, not the check's
    // own finding.
    if (check.verdict != StoreFileVerdict::Usable) return memoryStore({}, reason);
    return memoryStore(check.rows, reason);
}

SqlitePrefStore::~SqlitePrefStore() {
    // Forcing the depth to 1 makes a single endGroup the outermost one, however deeply groups were
    // nested: 3 becomes 1, then 0, and the held writes go out.
    if (groupDepth_ > 0) {
        groupDepth_ = 1;
        endGroup();
    }
    // One last attempt, made regardless of the retry interval. The key list stays empty when just
    // a delete-all is pending.
    if (db_ && pendingCount() > 0 && !writePending()) {
        std::string keys;
        for (const PendingWrite& p : pending_) keys += (keys.empty() ? "" : ", ") + p.key;
        Log::error("Preferences file '" + path_ + "': " + std::to_string(pendingCount()) +
                   " writes could not be saved before closing (" + lastError_ + ")" +
                   (keys.empty() ? std::string() : ": " + keys) + ".");
    }
    close();
}

int SqlitePrefStore::openForWriting(bool stampId, std::string& why) {
    close();
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Shared exit for each failure below. Callers build the text before the call, while the
    // connection that owns the message is still open.
    auto fail = [&](int code, std::string text) {
        why = std::move(text);
        // Closing the last connection normally copies the log into the database. That is switched
        // off so a failed open does not alter the file on its way out.
        if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        close();
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    };
    if (rc != SQLITE_OK) return fail(rc, sqliteWhy(db_, rc));
    // SQLite opens a file it may not write for reading only, without a word; every write would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");
    // A locked file makes a statement wait up to two seconds before it reports SQLITE_BUSY, so a
    // write can block the caller that long.
    sqlite3_busy_timeout(db_, 2000);

    // WAL with synchronous=NORMAL: a commit is in the log (handed to the OS) when the call returns,
    // which survives a killed process; flush() adds the fsync that survives a power loss.
    std::string mode;
    rc = firstText(db_, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_ROW) return fail(rc, sqliteWhy(db_, rc));
    if (mode != "wal") return fail(SQLITE_ERROR, "write-ahead log not available (journal mode " + mode + ")");
    rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqliteWhy(db_, rc));
    // Skips the 12 characters of "CREATE TABLE", leaving " prefs(key ...". SQLite records the
    // schema without IF NOT EXISTS, so the recorded text still equals kPrefsTableSql, which the
    // file check compares exactly.
    const std::string create = std::string("CREATE TABLE IF NOT EXISTS") + (kPrefsTableSql + 12);
    rc = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqliteWhy(db_, rc));
    if (stampId) {
        const std::string stamp = "PRAGMA application_id=" + std::to_string(kPrefsApplicationId);
        rc = sqlite3_exec(db_, stamp.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqliteWhy(db_, rc));
    }

    // Preparing needs the prefs table, so this follows its creation. The upsert replaces the type
    // along with the value, so a key that changes from int to string keeps one row.
    struct {
        sqlite3_stmt** slot;
        const char* sql;
    } statements[] = {
        {&upsert_,
         "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
    };
    for (auto& s : statements) {
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqliteWhy(db_, rc));
    }
    return SQLITE_OK;
}

// Statements go before the connection, because sqlite3_close refuses to close while any are left.
// Everything is reset to null, so calling this again does nothing.
void SqlitePrefStore::close() {
    for (sqlite3_stmt** s : {&upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// Runs the delete statement when there is no value, the upsert otherwise. Returns the code of the
// step, where success is SQLITE_DONE and not SQLITE_OK.
int SqlitePrefStore::bindAndRun(std::string_view key, const std::optional<Value>& value) {
    sqlite3_stmt* stmt = value ? upsert_ : delete_;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!value) {
    } else if (const int32_t* i = std::get_if<int32_t>(&*value)) {
        sqlite3_bind_int(stmt, 2, kTypeInt);
        sqlite3_bind_int(stmt, 3, *i);
    } else if (const float* f = std::get_if<float>(&*value)) {
        sqlite3_bind_int(stmt, 2, kTypeFloat);
        // Widening a float to double is exact, so the cast back on loading gives the same number.
        sqlite3_bind_double(stmt, 3, *f);
    } else {
        const std::string& s = std::get<std::string>(*value);
        sqlite3_bind_int(stmt, 2, kTypeString);
        // The value column has no declared type, so SQLite converts nothing: the string "12" stays
        // text, as loading requires for this type code.
        sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    // Parameters point into the caller's buffers; drop them before the call returns.
    sqlite3_clear_bindings(stmt);
    return rc;
}

void SqlitePrefStore::reportFailure(std::string why, std::string_view what) {
    // Reported once per run of failures, not on every write of a per-frame value.
    const bool first = lastError_.empty();
    lastError_ = std::move(why);
    if (!first) return;
    std::string line = "Preferences file '" + path_ + "': cannot ";
    line.append(what);
    line.append(" (").append(lastError_);
    line.append(
        "); the values are kept in memory and written again every few seconds and at the next write, "
        "flush or quit; free some disk space to keep them.");
    Log::error(line);
}

void SqlitePrefStore::countWrite() {
    // Zero turns the counter off. With stopAfterWrites(2), the first write counts to 1 and goes
    // on, the second reaches 2 and ends the process.
    if (stopAfter_ > 0 && ++writesSeen_ >= stopAfter_) _exit(kStoppedExitCode);
}

namespace {

/// Adds a write to a batch: the latest write of a key replaces its earlier one; the others keep their
/// order.
template <class Batch, class Value>
void queueWrite(Batch& batch, std::string_view key, std::optional<Value> value) {
    // Moves a rewritten key to the end: with a=1, b=2 queued, writing a=3 leaves b=2, a=3.
    auto same = std::find_if(batch.begin(), batch.end(), [&](const auto& p) { return p.key == key; });
    if (same != batch.end()) batch.erase(same);
    batch.push_back({std::string(key), std::move(value)});
}

}  // namespace

void SqlitePrefStore::write(std::string_view key, std::optional<Value> value) {
    if (groupDepth_ > 0) {
        queueWrite(group_, key, std::move(value));
    } else if (pending_.empty() && !pendingClear_) {
        // With nothing pending there is no order to protect, so a single statement in its own
        // implicit transaction is enough.
        int rc = bindAndRun(key, value);
        if (rc != SQLITE_DONE) {
            reportFailure(sqliteWhy(db_, rc),
                          std::string(value ? "save '" : "remove '") + std::string(key) + "'");
            pending_.push_back({std::string(key), std::move(value)});
            // Starts the retry interval at this refusal, so retryPending does not try again on the
            // very next frame.
            lastAttempt_ = std::chrono::steady_clock::now();
        }
    } else {
        // An earlier write is still waiting, so this one queues behind it and the whole batch is
        // tried now, whatever the interval.
        queueWrite(pending_, key, std::move(value));
        writePending();
    }
    countWrite();
}

void SqlitePrefStore::endGroup() {
    // An endGroup without a matching beginGroup is ignored, and an inner one just lowers the
    // depth: 2 becomes 1 and the writes stay held.
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    if (group_.empty() && !groupClear_) return;
    // The group joins whatever is pending, and pending writes only ever reach the file together.
    if (groupClear_) {
        // Older pending writes would be wiped by the group's delete-all anyway; the group's
        // remaining writes came after it and are queued below.
        pending_.clear();
        pendingClear_ = true;
    }
    for (PendingWrite& g : group_) queueWrite(pending_, g.key, std::move(g.value));
    group_.clear();
    groupClear_ = false;
    writePending();
}

void SqlitePrefStore::retryPending() {
    // While a group is open the retry waits; a group that holds changes takes the pending writes
    // along when it ends.
    if (!db_ || pendingCount() == 0 || groupDepth_ > 0) return;
    // Each attempt restarts the interval, including those made by writes and flushes. With the
    // default three seconds, a refusal at second 10 is retried from second 13 on.
    if (std::chrono::steady_clock::now() - lastAttempt_ < retryEvery_) return;
    writePending();
}

bool SqlitePrefStore::writePending() {
    if (pendingCount() == 0) return true;
    lastAttempt_ = std::chrono::steady_clock::now();
    // IMMEDIATE takes the write lock at once, so a busy file shows up here and not halfway through
    // the batch.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The delete-all must run first: the queued entries were written after it and would be lost
    // the other way round.
    if (rc == SQLITE_OK && pendingClear_) {
        rc = sqlite3_step(deleteAll_);
        sqlite3_reset(deleteAll_);
        // A finished step reports SQLITE_DONE; it is mapped to SQLITE_OK so that one test carries
        // the batch on and the first real error stops it.
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    for (size_t i = 0; rc == SQLITE_OK && i < pending_.size(); ++i) {
        rc = bindAndRun(pending_[i].key, pending_[i].value);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // Only worth a line when these were refused before (a group written at once is routine).
        if (!lastError_.empty())
            Log::info("Preferences file '" + path_ + "' is being written again; " +
                      std::to_string(pendingCount()) + " pending writes saved.");
        pending_.clear();
        pendingClear_ = false;
        lastError_.clear();
        return true;
    }
    // Read before the rollback, which would replace it with "not an error".
    std::string why = sqliteWhy(db_, rc);
    // All or nothing: a half-written batch would break the order of the writes, or split a group.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    reportFailure(std::move(why), "save " + std::to_string(pendingCount()) + " writes");
    return false;
}

void SqlitePrefStore::setInt(std::string_view key, int32_t value) {
    // The cache is updated even when the file refuses the value, so reads return the new one while
    // durability reports it as pending.
    write(key, Value{value});
    put(key, value);
}

void SqlitePrefStore::setFloat(std::string_view key, float value) {
    write(key, Value{value});
    put(key, value);
}

void SqlitePrefStore::setString(std::string_view key, std::string_view value) {
    Value v{std::string(value)};
    // Passes a copy, because the original is moved into the cache afterwards.
    write(key, v);
    put(key, std::move(v));
}

void SqlitePrefStore::deleteKey(std::string_view key) {
    // Deleting a key the file does not hold matches no row and still counts as success.
    write(key, std::nullopt);
    erase(key);
}

void SqlitePrefStore::deleteAll() {
    clear();
    if (groupDepth_ > 0) {
        // Writes made earlier in the group are superseded. Those in pending_ stay until endGroup,
        // since the group has not reached the file yet.
        group_.clear();
        groupClear_ = true;
    } else if (pendingCount() == 0) {
        int rc = sqlite3_step(deleteAll_);
        sqlite3_reset(deleteAll_);
        if (rc != SQLITE_DONE) {
            reportFailure(sqliteWhy(db_, rc), "remove every key");
            pendingClear_ = true;
            lastAttempt_ = std::chrono::steady_clock::now();
        }
    } else {
        // Whatever was pending is gone with everything else.
        pending_.clear();
        pendingClear_ = true;
        writePending();
    }
    countWrite();
}

void SqlitePrefStore::flush() {
    // With nothing pending this succeeds and goes on to the checkpoint. Writes held in an open
    // group are not included.
    if (!writePending()) return;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // SQLITE_BUSY. A passive checkpoint does not wait for others, so being busy is not worth a
    // warning.
    int primary = rc & 0xff;
    if (rc != SQLITE_OK && primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
        Log::warning("Preferences file '" + path_ + "': checkpoint failed (" + sqliteWhy(db_, rc) + ").");
}

PrefDurability SqlitePrefStore::durability(std::string_view key) const {
    // A waiting delete-all affects every key, so even one never written reads as pending.
    if (pendingClear_ || groupClear_) return PrefDurability::Pending;
    for (const PendingWrite& p : group_)
        if (p.key == key) return PrefDurability::Pending;
    for (const PendingWrite& p : pending_)
        if (p.key == key) return PrefDurability::Pending;
    return PrefDurability::Saved;
}

// Counts refused writes alone: a key held in an open group reads as pending in durability but
// gives no problem here.
std::string SqlitePrefStore::writeProblem() const { return pendingCount() > 0 ? lastError_ : std::string(); }

}  // namespace br
