#pragma once
// The preference file checked before anything writes to it, and moved aside (never deleted) when it is
// not a store the game can use. Nothing here changes the file's bytes: a copy moved aside for recovery
// is exactly what was on disk.

#include <string>
#include <utility>
#include <vector>

#include "platform/store/memory_pref_store.h"

namespace br {

/// Stamped into files the store creates, so that another program's database is never taken for ours.
inline constexpr int kPrefsApplicationId = 0x42524F44;

/// The one table of the store, exactly as created.
extern const char* const kPrefsTableSql;

enum class StoreFileVerdict {
    /// No file yet: a fresh one is created.
    Missing,
    /// A store the game can use (possibly still empty); `rows` holds its values.
    Usable,
    /// Another process holds a lock on it.
    Busy,
    /// Damaged: fails the integrity check, is not a database, or stores a key twice.
    Corrupt,
    /// A sound database of another program (other tables, another application id).
    Foreign,
    /// Exists but cannot be read at all (permissions); left alone.
    Unreadable,
    /// Not a regular file (a named pipe, a device, a symbolic link to nothing): never opened, left alone.
    NotAFile,
};

struct StoreFileCheck {
    StoreFileVerdict verdict = StoreFileVerdict::Missing;
    /// What was wrong, for the error line; empty when usable.
    std::string why;
    /// Every value of a usable file, in file order.
    std::vector<std::pair<std::string, MemoryPrefStore::Value>> rows;
    /// Entries of a type the store does not know, left out of `rows`.
    int skipped = 0;
    /// The file already carries kPrefsApplicationId (older saves carry 0).
    bool stamped = false;
};

/// Reads the store file at `path` through a read-only connection and judges it. Never writes to the
/// file or its -wal; may create a -shm beside a file in WAL mode, as any reader does.
StoreFileCheck checkStoreFile(const std::string& path);

/// True when the file or any of its -wal, -shm and -journal files exists.
bool anyStoreFileExists(const std::string& path);

/// Renames the file and its side files to `path` + "." + `tag` + "-<UTC time>[-n]", a name no earlier
/// aside file holds. Returns the new name of the main file, or empty with `why` set.
std::string moveStoreAside(const std::string& path, const std::string& tag, std::string& why);

}  // namespace br
