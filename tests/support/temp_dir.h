#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it at the end.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/runtime.h"

namespace br::test {

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "backroad-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    /// A path inside the directory (not created).
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }
    /// Options for a runtime that keeps its save, analytics and logs in this directory.
    RuntimeOptions runtimeOptions() const {
        RuntimeOptions o;
        o.dataDir = path_;
        return o;
    }

  private:
    std::string path_;
};

}  // namespace br::test
