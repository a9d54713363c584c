/*
 * Derives an absolute data directory from the environment or the user database and, as a separate
 * step, creates a directory with its parents.
 */
#include "platform/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace br {
namespace {

std::string homeDir() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so the found pointer needs its own
    // test.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

}  // namespace

std::string defaultDataDir() {
    // A relative XDG_DATA_HOME is invalid by its own rules and is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / "backroad").string();
    std::string home = homeDir();
    if (home.empty()) return {};
    return (std::filesystem::path(home) / ".local" / "share" / "backroad").string();
}

bool ensureDir(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // create_directories returns false for a directory that already exists, so its result is
    // ignored and the check afterwards decides.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

}  // namespace br
