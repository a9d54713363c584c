#include "platform/store/sqlite_pref_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/log.h"
#include "platform/store/data_dir.h"

namespace br {
namespace {

// Type codes stored beside each value; the value column keeps the matching SQLite type.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// The files SQLite may keep beside the database; they belong to it and move with it.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

bool pathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

bool anyStoreFileExists(const std::string& path) {
    if (pathExists(path)) return true;
    for (const char* side : kSideFiles)
        if (pathExists(path + side)) return true;
    return false;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

/// Renames the store file and its side files to a name no earlier aside file holds.
/// Returns the new name of the main file, or empty with `why` set.
std::string moveAside(const std::string& path, std::string& why) {
    const std::string base = path + ".corrupt-" + utcStamp();
    for (int n = 0; n < 10000; ++n) {
        std::string target = n == 0 ? base : base + "-" + std::to_string(n);
        if (anyStoreFileExists(target)) continue;
        auto move = [&](const std::string& from, const std::string& to) {
            if (!pathExists(from) || std::rename(from.c_str(), to.c_str()) == 0) return true;
            why = "cannot rename " + from + ": " + std::strerror(errno);
            return false;
        };
        // A stale write-ahead log left behind would be replayed into the fresh file, so every
        // side file has to move too.
        if (!move(path, target)) return {};
        for (const char* side : kSideFiles)
            if (!move(path + side, target + side)) return {};
        return target;
    }
    why = "no free name for the aside file";
    return {};
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

/// Runs `sql` and reads the first column of its first row; returns SQLITE_ROW on success.
int firstText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) out = columnText(stmt, 0);
    sqlite3_finalize(stmt);
    return rc;
}

std::string sqliteWhy(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg && *msg ? msg : sqlite3_errstr(rc);
}

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

std::unique_ptr<PrefStore> SqlitePrefStore::open(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) ensureDir(parent.string());

    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(path));
    std::string why;
    OpenResult result = store->tryOpen(why);
    if (result == OpenResult::Ok) return store;

    if (result == OpenResult::Busy) {
        // Another process holds the file; moving it aside would take its data away from it.
        Log::error("Preferences file '" + path + "' is in use (" + why +
                   "); keeping preferences in memory for this run.");
        return std::make_unique<MemoryPrefStore>();
    }
    if (!anyStoreFileExists(path)) {
        Log::error("Preferences file '" + path + "' cannot be created (" + why +
                   "); keeping preferences in memory for this run.");
        return std::make_unique<MemoryPrefStore>();
    }
    std::string moveWhy;
    std::string aside = moveAside(path, moveWhy);
    if (aside.empty()) {
        Log::error("Preferences file '" + path + "' cannot be read (" + why + ") nor moved aside (" +
                   moveWhy + "); keeping preferences in memory for this run.");
        return std::make_unique<MemoryPrefStore>();
    }
    std::string freshWhy;
    if (store->tryOpen(freshWhy) == OpenResult::Ok) {
        Log::error("Preferences file '" + path + "' cannot be read (" + why + "); moved it aside to '" +
                   aside + "' and starting from defaults.");
        return store;
    }
    Log::error("Preferences file '" + path + "' cannot be read (" + why + "); moved it aside to '" + aside +
               "', but a fresh file cannot be created (" + freshWhy +
               "); keeping preferences in memory for this run.");
    return std::make_unique<MemoryPrefStore>();
}

SqlitePrefStore::~SqlitePrefStore() { close(); }

SqlitePrefStore::OpenResult SqlitePrefStore::tryOpen(std::string& why) {
    close();
    clear();
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](int code, std::string text) {
        why = std::move(text);
        // Leave a file we could not use exactly as we found it: no checkpoint on close.
        if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        close();
        clear();
        return isBusy(code) ? OpenResult::Busy : OpenResult::Unusable;
    };
    if (rc != SQLITE_OK) return fail(rc, sqliteWhy(db_, rc));
    sqlite3_busy_timeout(db_, 2000);

    // WAL with synchronous=NORMAL: a commit is in the log (handed to the OS) when the call returns,
    // which survives a killed process; flush() adds the fsync that survives a power loss.
    std::string mode;
    rc = firstText(db_, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_ROW) return fail(rc, sqliteWhy(db_, rc));
    if (mode != "wal") return fail(SQLITE_ERROR, "write-ahead log not available (journal mode " + mode + ")");

    rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqliteWhy(db_, rc));

    std::string check;
    rc = firstText(db_, "PRAGMA quick_check", check);
    if (rc != SQLITE_ROW) return fail(rc, sqliteWhy(db_, rc));
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + check);

    rc = sqlite3_exec(db_,
                      "CREATE TABLE IF NOT EXISTS prefs("
                      "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqliteWhy(db_, rc));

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
    rc = loadRows();
    if (rc != SQLITE_DONE) return fail(rc, sqliteWhy(db_, rc));
    writeFailing_ = false;
    return OpenResult::Ok;
}

int SqlitePrefStore::loadRows() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    int skipped = 0;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) break;
        std::string key = columnText(stmt, 0);
        int type = sqlite3_column_int(stmt, 1);
        int storage = sqlite3_column_type(stmt, 2);
        if (type == kTypeInt && storage == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                put(key, static_cast<int32_t>(v));
                continue;
            }
        } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            put(key, static_cast<float>(sqlite3_column_double(stmt, 2)));
            continue;
        } else if (type == kTypeFloat && storage == SQLITE_NULL) {
            // SQLite keeps a NaN as NULL.
            put(key, std::numeric_limits<float>::quiet_NaN());
            continue;
        } else if (type == kTypeString && storage == SQLITE_TEXT) {
            put(key, columnText(stmt, 2));
            continue;
        }
        ++skipped;
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE && skipped > 0)
        Log::warning("Preferences file '" + path_ + "': ignored " + std::to_string(skipped) +
                     " entries of unknown type; their keys read as defaults.");
    return rc;
}

void SqlitePrefStore::close() {
    for (sqlite3_stmt** s : {&upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SqlitePrefStore::runWrite(sqlite3_stmt* stmt, std::string_view action, std::string_view key) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    // Parameters point into the caller's buffers; drop them before the call returns.
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) {
        if (writeFailing_) Log::info("Preferences file '" + path_ + "' is being written again.");
        writeFailing_ = false;
        return;
    }
    // Report once per run of failures, not on every write of a per-frame value.
    if (!writeFailing_) {
        std::string line = "Preferences file '" + path_ + "': cannot ";
        line.append(action);
        if (!key.empty()) line.append("'").append(key).append("'");
        line.append(" (").append(sqliteWhy(db_, rc));
        line.append("); values are kept for this run only until writing works again.");
        Log::error(line);
    }
    writeFailing_ = true;
}

void SqlitePrefStore::upsert(std::string_view key, const Value& value) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(upsert_, 2, kTypeInt);
        sqlite3_bind_int(upsert_, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(upsert_, 2, kTypeFloat);
        sqlite3_bind_double(upsert_, 3, *f);
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_int(upsert_, 2, kTypeString);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    runWrite(upsert_, "save ", key);
}

void SqlitePrefStore::setInt(std::string_view key, int32_t value) {
    upsert(key, value);
    put(key, value);
}

void SqlitePrefStore::setFloat(std::string_view key, float value) {
    upsert(key, value);
    put(key, value);
}

void SqlitePrefStore::setString(std::string_view key, std::string_view value) {
    Value v{std::string(value)};
    upsert(key, v);
    put(key, std::move(v));
}

void SqlitePrefStore::deleteKey(std::string_view key) {
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    runWrite(delete_, "remove ", key);
    erase(key);
}

void SqlitePrefStore::deleteAll() {
    runWrite(deleteAll_, "remove every key");
    clear();
}

void SqlitePrefStore::flush() {
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && !isBusy(rc))
        Log::warning("Preferences file '" + path_ + "': checkpoint failed (" + sqliteWhy(db_, rc) + ").");
}

}  // namespace br
