// Fuzzes opening the preference file: any bytes found as prefs.db (and, after a line "--wal--", as its
// write-ahead log) must give a store that works, never a crash, a hang or undefined behaviour; a file
// that cannot be used is moved aside, never taken for a store.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/store/pref_store.h"
#include "platform/store/sqlite_pref_store.h"

namespace {

std::string g_dir;

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    br::Log::setStderr(false);
    // Memory-backed when the machine has it: each input is a file write and a few renames.
    std::string base = std::filesystem::is_directory("/dev/shm")
                           ? "/dev/shm"
                           : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/backroad-store-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    g_dir = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view db = input, wal;
    constexpr std::string_view kSplit = "\n--wal--\n";
    if (size_t at = input.find(kSplit); at != std::string_view::npos) {
        db = input.substr(0, at);
        wal = input.substr(at + kSplit.size());
    }
    const std::string path = g_dir + "/prefs.db";
    writeFile(path, db);
    if (!wal.empty()) writeFile(path + "-wal", wal);
    {
        auto store = br::SqlitePrefStore::open(path);
        // Whatever was found, the store must hold what it is given.
        store->setInt("coins", 1234);
        store->setString("sound", "off");
        if (store->getInt("coins") != 1234 || store->getString("sound") != "off") std::abort();
        store->flush();
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(g_dir, ec))
        std::filesystem::remove(entry.path(), ec);
    return 0;
}
