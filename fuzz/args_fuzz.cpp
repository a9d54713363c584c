// Fuzzes the command line: any arguments (the input split at NUL bytes) must be accepted with values in
// range or refused with a message naming the argument, never a crash or undefined behaviour.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args;
    while (!input.empty() && args.size() < 64) {
        size_t end = input.find('\0');
        args.push_back(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    std::string error;
    auto options = br::parseArgs(args, error);
    if (!options) {
        if (error.empty()) std::abort();  // a refusal must say why
        return 0;
    }
    if (options->fps < 1 || options->fps > br::kMaxFps) std::abort();
    if (options->seconds &&
        !(std::isfinite(*options->seconds) && *options->seconds >= 0 && *options->seconds <= br::kMaxSeconds))
        std::abort();
    return 0;
}
