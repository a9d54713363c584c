#include "platform/store/store_file_check.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_set>

namespace br {

// judge compares this text with the statement SQLite saved in the file, so changing even a space
// in the column list would turn existing stores Foreign. The value column has no declared type, so
// integers, floats and text stay stored as they were bound.
const char* const kPrefsTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

namespace {

// Type codes stored beside each value; the value column keeps the matching SQLite type.
constexpr int kTypeInt = 0;
// These codes are read back from existing files. If 0 and 1 were swapped, an old integer row would
// load as a float.
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// The files SQLite may keep beside the database; they belong to it and move with it.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// Does not follow symbolic links, so a link to nothing still counts as a taken name.
bool pathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Whole seconds only: two calls within one second give the same text, and moveStoreAside then adds
// a number.
std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// The length is asked for after the text, so it counts UTF-8 bytes and keeps embedded zero bytes.
// The copy is needed because SQLite's pointer dies at the next step; NULL becomes an empty string.
std::string columnText(sqlite3_stmt* stmt, int col) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Only codes that blame the content count. An I/O or open error stays out, so a file is not called
// Corrupt because reading it failed.
bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

/// A file name as an SQLite URI path: everything but plain characters percent-encoded.
std::string uriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // A raw '?' or '#' would end the file name inside a URI. A space, 0x20, gives digits 2
            // and 0, so "%20"; the unsigned loop variable keeps bytes above 127 valid as indexes.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class Reader {
  public:
    ~Reader() {
        if (db_) sqlite3_close(db_);
    }

    /// Opens read-only; `immutable` also skips the -shm that a reader of a WAL file needs (for a
    /// directory where it cannot be created, and only when there is no -wal whose contents it would miss).
    int open(const std::string& path, bool immutable) {
        // A failed open usually leaves a handle too, which holds the message for why(), so closing
        // goes by the handle and not by the result.
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        std::string name = immutable ? uriPath(path) + "?immutable=1" : path;
        int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
        // Waits up to two seconds for another process's lock before a read reports busy.
        if (rc == SQLITE_OK) sqlite3_busy_timeout(db_, 2000);
        return rc;
    }

    std::string why(int rc) const {
        const char* msg = db_ ? sqlite3_errmsg(db_) : nullptr;
        return msg && *msg ? msg : sqlite3_errstr(rc);
    }

    /// Runs `sql` and collects the text of the first `columns` columns of every row.
    int rows(const char* sql, int columns, std::vector<std::vector<std::string>>& out) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        // A failed prepare skips the loop with its code in rc and stmt null, which
        // sqlite3_finalize accepts. Otherwise the loop ends at the first result that is not a row,
        // and only SQLITE_DONE counts as success.
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW) break;
            std::vector<std::string> row;
            for (int c = 0; c < columns; ++c) row.push_back(columnText(stmt, c));
            out.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    /// Loads every entry; a key seen twice is damage that the integrity check does not always report.
    int load(StoreFileCheck& check, std::string& duplicate) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
        std::unordered_set<std::string> seen;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW) break;
            std::string key = columnText(stmt, 0);
            // Tested before the type, so a repeated key is caught even when its row would be
            // skipped. The set keeps its own copy because key is moved into the rows below.
            if (!seen.insert(key).second) {
                duplicate = key;
                rc = SQLITE_CORRUPT;
                break;
            }
            int type = sqlite3_column_int(stmt, 1);
            int storage = sqlite3_column_type(stmt, 2);
            if (type == kTypeInt && storage == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
                // An integer outside 32 bits, such as 3000000000, is not cut down; it falls
                // through to the skipped count.
                if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                    check.rows.emplace_back(std::move(key), static_cast<int32_t>(v));
                    continue;
                }
            } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
                check.rows.emplace_back(std::move(key), static_cast<float>(sqlite3_column_double(stmt, 2)));
                continue;
            } else if (type == kTypeFloat && storage == SQLITE_NULL) {
                // SQLite keeps a NaN as NULL.
                check.rows.emplace_back(std::move(key), std::numeric_limits<float>::quiet_NaN());
                continue;
            } else if (type == kTypeString && storage == SQLITE_TEXT) {
                check.rows.emplace_back(std::move(key), columnText(stmt, 2));
                continue;
            }
            // Reached by unknown type codes, by values whose storage does not match their code and
            // by integers out of range. The file stays usable without them.
            ++check.skipped;
        }
        // Also ends a scan broken off at a duplicate; sqlite3_close refuses a connection with an
        // open statement.
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Starts from an empty result, so a refused file carries no rows, even if load had collected some
// before the damage showed.
StoreFileCheck verdict(StoreFileVerdict v, std::string why) {
    StoreFileCheck c;
    c.verdict = v;
    c.why = std::move(why);
    return c;
}

/// Judges an opened file; returns nothing for a read failure with `rc` set, so the caller may retry.
std::optional<StoreFileCheck> judge(Reader& r, int& rc) {
    auto failure = [&](int code) -> std::optional<StoreFileCheck> {
        rc = code;
        if (isBusy(code)) return verdict(StoreFileVerdict::Busy, r.why(code));
        if (isCorruption(code)) return verdict(StoreFileVerdict::Corrupt, r.why(code));
        return std::nullopt;
    };
    std::vector<std::vector<std::string>> id;
    rc = r.rows("PRAGMA application_id", 1, id);
    if (rc != SQLITE_OK) return failure(rc);
    const std::string appId = id.empty() ? "0" : id[0][0];

    std::vector<std::vector<std::string>> schema;
    rc = r.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name", 3, schema);
    if (rc != SQLITE_OK) return failure(rc);

    const bool ours = appId == std::to_string(kPrefsApplicationId);
    if (!ours && appId != "0")
        return verdict(StoreFileVerdict::Foreign,
                       "it belongs to another program (application id " + appId + ")");
    if (!ours && schema.empty()) {
        // Our older saves carry id 0 and always hold our table; an empty one with a version set is
        // another program's database that has not made its tables yet.
        std::vector<std::vector<std::string>> version;
        rc = r.rows("PRAGMA user_version", 1, version);
        if (rc != SQLITE_OK) return failure(rc);
        if (!version.empty() && version[0][0] != "0")
            return verdict(
                StoreFileVerdict::Foreign,
                "it is another program's database (no tables, user_version " + version[0][0] + ")");
    }
    if (!schema.empty()) {
        const bool onlyOurTable = schema.size() == 1 && schema[0][0] == "table" && schema[0][1] == "prefs" &&
                                  schema[0][2] == kPrefsTableSql;
        if (!onlyOurTable) {
            std::string names;
            for (const auto& row : schema) names += (names.empty() ? "" : ", ") + row[0] + " " + row[1];
            bool hasPrefs = false;
            for (const auto& row : schema) hasPrefs = hasPrefs || row[1] == "prefs";
            return verdict(StoreFileVerdict::Foreign,
                           hasPrefs && schema.size() == 1
                               ? "its prefs table is laid out differently"
                               : "it is another database (it holds " + names + ")");
        }
    }

    std::vector<std::vector<std::string>> integrity;
    rc = r.rows("PRAGMA integrity_check(1)", 1, integrity);
    if (rc != SQLITE_OK) return failure(rc);
    if (integrity.empty() || integrity[0][0] != "ok") {
        std::string found = integrity.empty() ? std::string("no answer") : integrity[0][0];
        // The check's report may run over several lines; the error line is one.
        std::replace(found.begin(), found.end(), '\n', ' ');
        return verdict(StoreFileVerdict::Corrupt, "integrity check: " + found);
    }

    StoreFileCheck c;
    c.verdict = StoreFileVerdict::Usable;
    c.stamped = ours;
    if (schema.empty()) return c;
    std::string duplicate;
    rc = r.load(c, duplicate);
    if (!duplicate.empty())
        return verdict(StoreFileVerdict::Corrupt, "the key '" + duplicate + "' is stored more than once");
    if (rc != SQLITE_OK) return failure(rc);
    return c;
}

}  // namespace

namespace {

/// Judges a copy of the file and its -wal made in a fresh temporary directory; nothing when no copy can
/// be made.
std::optional<StoreFileCheck> checkCopy(const std::string& path) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "backroad-read-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return std::nullopt;
    const std::string copy = pattern + "/prefs.db";
    std::optional<StoreFileCheck> result;
    if (std::filesystem::copy_file(path, copy, ec) &&
        std::filesystem::copy_file(path + "-wal", copy + "-wal", ec))
        result = checkStoreFile(copy);
    std::filesystem::remove_all(pattern, ec);
    if (result && result->verdict != StoreFileVerdict::Usable) result->why += " (read from a copy)";
    return result;
}

}  // namespace

bool anyStoreFileExists(const std::string& path) {
    if (pathExists(path)) return true;
    for (const char* side : kSideFiles)
        if (pathExists(path + side)) return true;
    return false;
}

StoreFileCheck checkStoreFile(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
            return verdict(StoreFileVerdict::NotAFile, "it is a symbolic link to '" +
                                                           std::filesystem::read_symlink(path, ec).string() +
                                                           "', which does not exist");
        return verdict(StoreFileVerdict::Missing, "");
    }
    if (std::filesystem::is_directory(status))
        return verdict(StoreFileVerdict::Corrupt, "it is a directory, not a file");
    // Opening a named pipe would wait for a writer for ever.
    if (!std::filesystem::is_regular_file(status))
        return verdict(StoreFileVerdict::NotAFile, std::filesystem::is_fifo(status)     ? "it is a named pipe"
                                                   : std::filesystem::is_socket(status) ? "it is a socket"
                                                                                        : "it is a device");

    Reader r;
    int rc = r.open(path, false);
    if (rc == SQLITE_OK) {
        auto judged = judge(r, rc);
        if (judged) return *judged;
    }
    // A reader of a WAL file needs a -shm beside it; in a directory where none can be made, read the
    // file as it stands, which is exact when there is no write-ahead log to replay.
    std::error_code walEc;
    const bool walEmpty = !pathExists(path + "-wal") || std::filesystem::file_size(path + "-wal", walEc) == 0;
    const int primary = rc & 0xff;
    if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) && walEmpty) {
        int again = r.open(path, true);
        if (again == SQLITE_OK) {
            auto judged = judge(r, again);
            if (judged) return *judged;
        }
    } else if (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) {
        // A log to replay (a run that was killed) and nowhere to make the -shm that replaying needs:
        // read a copy of the file and its log where there is room.
        if (auto copied = checkCopy(path)) return *copied;
    }
    std::string why = r.why(rc);
    if (::access(path.c_str(), R_OK) != 0) why = std::strerror(errno);
    return verdict(StoreFileVerdict::Unreadable, why);
}

std::string moveStoreAside(const std::string& path, const std::string& tag, std::string& why) {
    const std::string base = path + "." + tag + "-" + utcStamp();
    for (int n = 0; n < 10000; ++n) {
        std::string target = n == 0 ? base : base + "-" + std::to_string(n);
        // rename would silently replace an existing target, so a name is free only when its side
        // file names are free too. Candidates run base, base-1, base-2 and so on.
        if (anyStoreFileExists(target)) continue;
        auto move = [&](const std::string& from, const std::string& to) {
            if (!pathExists(from) || std::rename(from.c_str(), to.c_str()) == 0) return true;
            why = "cannot rename " + from + ": " + std::strerror(errno);
            return false;
        };
        // A stale write-ahead log left behind would be replayed into the fresh file, so every
        // side file has to move too.
        if (!move(path, target)) return {};
        // SQLite finds side files by the database name plus suffix, so each takes the new name
        // with its old suffix. A missing one counts as moved.
        for (const char* side : kSideFiles)
            if (!move(path + side, target + side)) return {};
        return target;
    }
    why = "no free name for the aside file";
    return {};
}

}  // namespace br
