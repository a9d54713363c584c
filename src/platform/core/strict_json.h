#pragma once
// One JSON text parsed strictly, for everything that arrives from outside (content files, automation
// commands). The plain parser stops at a NUL byte as if the text ended there and keeps the last of two
// equal keys; both hide mistakes, so here both are errors, as is nesting too deep to walk safely.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace br {

/// Deepest nesting of arrays and objects accepted; deeper texts are refused before anything recurses.
inline constexpr size_t kMaxJsonDepth = 64;

/// Why a text was refused.
struct JsonError {
    /// JSON pointer of the container at fault ("/vehicles/3", "" for the top level); set only for faults
    /// whose byte position the parser does not report (a repeated key, nesting too deep).
    std::optional<std::string> path;
    /// Byte offset of any other fault (0-based), and its 1-based line and column (the column counts bytes).
    size_t offset = 0;
    size_t line = 1;
    size_t column = 1;
    /// What was wrong, without a position: "expected ..." for faults this parser adds ("expected each key
    /// once, found \"price\" twice"), the library's own words for syntax errors.
    std::string message;
};

/// Parses `text` as exactly one JSON value with nothing but whitespace around it. On success stores the
/// value in `out` and returns true; otherwise leaves `out` unspecified, fills `error` and returns false.
/// Never throws for bad input.
bool parseStrictJson(std::string_view text, nlohmann::json& out, JsonError& error);

}  // namespace br
