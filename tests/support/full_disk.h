#pragma once
// A disk that can be filled and emptied at will, for the preference store's tests. While a FullDisk
// lives it wraps SQLite's default file system (made the default for connections opened afterwards);
// while setFull(true) holds, every write to a database file or its log fails with SQLITE_FULL, as on a
// file system without room. Not thread-safe; one at a time.

namespace br::test {

class FullDisk {
  public:
    FullDisk();
    /// Every connection opened while it lived must be closed first.
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void setFull(bool full);
    /// Writes refused so far.
    int refusedWrites() const;
};

}  // namespace br::test
