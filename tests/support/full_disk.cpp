/*
 * Puts a layer over SQLite's default file system that can refuse writes as if the disk were full.
 * The constructor registers it as the default, xOpen then gives each opened file our method table,
 * and those methods forward to the real file. Its state is global, so one FullDisk may exist at a
 * time, and a database must be opened during its lifetime to be affected.
 */
#include "support/full_disk.h"

#include <sqlite3.h>

#include <cassert>
#include <cstring>

namespace br::test {
namespace {

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs{};
sqlite3_io_methods g_methods{};
bool g_full = false;
int g_refused = 0;

// Our file: a header, then the real file of the base system in the rest of the allocation.
struct File {
    // Must come first, because SQLite passes a sqlite3_file pointer that is cast to File.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), p, n, o);
}
// Only writes are refused. Reads, truncation, syncing and locking still reach the real file while
// the disk is full.
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    if (g_full) {
        ++g_refused;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** pp) {
    return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** pp) {
    return real(f)->pMethods->xFetch(real(f), o, n, pp);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // The real file begins right behind the header, in memory that SQLite allocated by szOsFile.
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
    // The base gets itself as the first argument, not our copy.
    int rc = g_base->xOpen(g_base, name, file->real, flags, outFlags);
    // SQLite calls xClose only on files whose methods are set.
    file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &g_methods : nullptr;
    return rc;
}

}  // namespace

FullDisk::FullDisk() {
    assert(!g_base && "one FullDisk at a time");
    g_base = sqlite3_vfs_find(nullptr);
    // Copying keeps the base's functions for whatever is not replaced below, such as deleting
    // files.
    g_vfs = *g_base;
    g_vfs.zName = "backroad-full-disk";
    // SQLite allocates this many bytes per file, so both the header and the base's own file must
    // fit.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_base->szOsFile;
    g_vfs.xOpen = xOpen;
    g_vfs.pNext = nullptr;
    // Version 3 tells SQLite that the shared-memory and fetch entries are present. The values are
    // positional and must follow the order of sqlite3_io_methods.
    g_methods = sqlite3_io_methods{3,
                                   xClose,
                                   xRead,
                                   xWrite,
                                   xTruncate,
                                   xSync,
                                   xFileSize,
                                   xLock,
                                   xUnlock,
                                   xCheckReservedLock,
                                   xFileControl,
                                   xSectorSize,
                                   xDeviceCharacteristics,
                                   xShmMap,
                                   xShmLock,
                                   xShmBarrier,
                                   xShmUnmap,
                                   xFetch,
                                   xUnfetch};
    g_full = false;
    g_refused = 0;
    sqlite3_vfs_register(&g_vfs, 1);
}

FullDisk::~FullDisk() {
    // The base becomes the default again before g_base is cleared, and clearing it lets the next
    // FullDisk pass the assertion.
    sqlite3_vfs_unregister(&g_vfs);
    sqlite3_vfs_register(g_base, 1);
    g_base = nullptr;
    g_full = false;
}

// Works on files already open too, since xWrite reads the flag on each call. The count of refused
// writes goes on until a new FullDisk resets it.
void FullDisk::setFull(bool full) { g_full = full; }
int FullDisk::refusedWrites() const { return g_refused; }

}  // namespace br::test
