#pragma once
// Reading the JSON content files that designers edit. Every error names the file, the place in it and
// what was expected ("content/vehicles.json: /vehicles/3/price: expected an integer, found a string"),
// and is thrown as ContentError at start-up, which stops the game before anything is played.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace br {

class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The content directory: $BACKROAD_CONTENT_DIR when set, else the one the build was configured with.
std::string contentDir();

/// A place in a parsed file; getters check types and throw ContentError naming the place.
class ContentNode {
  public:
    ContentNode(const nlohmann::json& value, std::string file, std::string path)
        : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

    bool has(std::string_view key) const;
    ContentNode at(std::string_view key) const;
    ContentNode at(size_t index) const;
    /// Number of elements; throws unless this is an array.
    size_t size() const;

    int getInt() const;
    double getNumber() const;
    bool getBool() const;
    std::string getString() const;

    int getInt(std::string_view key) const { return at(key).getInt(); }
    double getNumber(std::string_view key) const { return at(key).getNumber(); }
    bool getBool(std::string_view key) const { return at(key).getBool(); }
    std::string getString(std::string_view key) const { return at(key).getString(); }
    /// Optional members: the default when absent, an error when present with the wrong type.
    int getInt(std::string_view key, int def) const { return has(key) ? getInt(key) : def; }
    double getNumber(std::string_view key, double def) const { return has(key) ? getNumber(key) : def; }
    bool getBool(std::string_view key, bool def) const { return has(key) ? getBool(key) : def; }
    std::string getString(std::string_view key, std::string def) const {
        return has(key) ? getString(key) : def;
    }

    /// Throws unless the integer lies in [lo, hi].
    int getIntIn(std::string_view key, int lo, int hi) const;

    const nlohmann::json& raw() const { return *value_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void fail(std::string_view expected) const;

  private:
    const nlohmann::json* value_;
    std::string file_;
    std::string path_;
};

/// A whole parsed file. Throws ContentError when it is missing or is not valid JSON (with line and column).
class ContentFile {
  public:
    explicit ContentFile(const std::string& path);
    /// Parses text as if it were the file `name` (for tests and fuzzing).
    static ContentFile fromText(std::string_view text, std::string name);
    ContentNode root() const { return ContentNode(json_, name_, ""); }

  private:
    ContentFile() = default;
    void parse(std::string_view text);
    nlohmann::json json_;
    std::string name_;
};

}  // namespace br
