/*
 * Takes a non-blocking exclusive flock on an open lock file and passes the descriptor to an object
 * that owns it. Closing the descriptor releases the lock; the file itself stays behind.
 */
#include "platform/store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace br {

DataDirLock::Result DataDirLock::acquire(const std::string& dir) {
    Result r;
    const std::string path = dir + "/lock";
    // O_NOFOLLOW refuses a symbolic link under this name, so the truncation below cannot empty the
    // file it points to. O_CLOEXEC keeps a program started by exec from inheriting the descriptor
    // and the lock with it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool writable = fd >= 0;
    // A lock file that is there but may not be written still takes a lock.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        r.why = "cannot open " + path + ": " + std::strerror(errno);
        return r;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            char buf[32] = {};
            ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
            // "1234\n" becomes "1234". With nothing but blanks, npos + 1 wraps to 0 and the whole
            // text is erased.
            pid.erase(pid.find_last_not_of("\n ") + 1);
            r.inUse = true;
            r.why = pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos
                        ? "another process"
                        : "process " + pid;
        } else {
            r.why = "cannot lock " + path + ": " + std::strerror(err);
        }
        ::close(fd);
        return r;
    }
    if (writable) {
        // Only for the message a second copy prints; the lock itself is what counts.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) {
            ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
            (void)written;
        }
    }
    r.lock.reset(new DataDirLock(fd));
    return r;
}

DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace br
