#pragma once
// One game per data directory: an exclusive lock on a file beside the store, held by the copy of the
// game that uses the directory. A second copy would read stale values and overwrite the first one's
// writes, so it is told which directory is taken instead.

#include <memory>
#include <string>

namespace br {

class DataDirLock {
  public:
    struct Result {
        /// Held while it lives; null when not taken.
        std::unique_ptr<DataDirLock> lock;
        /// Another process holds the lock.
        bool inUse = false;
        /// Who holds it ("process 1234") or why no lock could be taken at all (a read-only directory).
        std::string why;
    };

    /// Takes the lock on `dir`/lock (flock, so it is released when the process ends however it ends).
    /// Never blocks. A directory where no lock file can be made is not "in use": the store then finds
    /// out for itself what it can do there.
    static Result acquire(const std::string& dir);

    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

  private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace br
