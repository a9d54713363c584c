#pragma once
// Reading the JSON content files that designers edit. Every error names the file, the place in it and
// what was expected ("content/vehicles.json: /vehicles/3/price: expected an integer, found a string"),
// and is thrown as ContentError at start-up, which stops the game before anything is played.
//
// Reading is strict, so that a typo cannot pass silently: a NUL byte, a repeated key, a number out of
// range and a member that the parser never asked for are all errors. To read a new kind of file:
//
//     GarageContent parseGarage(const ContentNode& root);   // getters only: at, getInt, getIntIn, ...
//     GarageContent g = readContent(dir + "/garage.json", parseGarage);
//     GarageContent t = readContentText(text, "content/garage.json", parseGarage);  // tests, fuzzing
//
// readContent runs the parser and then refuses every member it did not read ("/items/2/prise: unknown
// field (did you mean \"price\"?)"). A member counts as read when a getter, at() or has() named it;
// members() reads every member of an object used as a map; raw() hands out a subtree unchecked.

#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace br {

class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The content directory: $BACKROAD_CONTENT_DIR when set, else the one the build was configured with.
std::string contentDir();

class ContentReads;

/// A place in a parsed file; getters check types and throw ContentError naming the place. A node refers
/// into its ContentFile, which must outlive it.
class ContentNode {
  public:
    /// A node that keeps no record of what was read (for values that do not come from a ContentFile).
    ContentNode(const nlohmann::json& value, std::string file, std::string path)
        : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

    /// True when this is an object holding `key` (which then counts as read).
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
    /// Throws unless the number lies in [lo, hi].
    double getNumberIn(std::string_view key, double lo, double hi) const;
    /// The index in `choices` of the string at `key`; throws naming the choices otherwise.
    size_t getChoice(std::string_view key, std::initializer_list<std::string_view> choices) const;

    bool isObject() const { return value_->is_object(); }
    bool isArray() const { return value_->is_array(); }
    bool isString() const { return value_->is_string(); }
    /// Every member of an object used as a map, in key order; all of them count as read.
    std::vector<std::pair<std::string, ContentNode>> members() const;

    /// The value itself, unchecked; its whole subtree counts as read.
    const nlohmann::json& raw() const;
    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }
    /// Throws "file: place: expected <expected>, found <the type here>".
    [[noreturn]] void fail(std::string_view expected) const;
    /// Throws "file: place: expected <expected>, found <found>".
    [[noreturn]] void fail(std::string_view expected, std::string_view found) const;

  private:
    friend class ContentFile;
    ContentNode(const nlohmann::json& value, std::string file, std::string path, ContentReads* reads)
        : value_(&value), file_(std::move(file)), path_(std::move(path)), reads_(reads) {}
    ContentNode child(const nlohmann::json& value, std::string path) const {
        return ContentNode(value, file_, std::move(path), reads_);
    }

    const nlohmann::json* value_;
    std::string file_;
    std::string path_;
    ContentReads* reads_ = nullptr;
};

/// Largest content file read, in bytes.
inline constexpr size_t kMaxContentFileBytes = 64u << 20;

/// A whole parsed file. Throws ContentError when it cannot be read (missing, a directory, too large) or
/// is not strict JSON (with line and column, or the place of a repeated key).
class ContentFile {
  public:
    explicit ContentFile(const std::string& path);
    /// Parses text as if it were the file `name` (for tests and fuzzing).
    static ContentFile fromText(std::string_view text, std::string name);
    ~ContentFile();
    ContentFile(ContentFile&&) noexcept;
    ContentFile& operator=(ContentFile&&) noexcept;

    ContentNode root() const;
    const std::string& name() const { return name_; }
    /// Throws ContentError naming the first member (in document order of objects, key order within one)
    /// that no node of root() read, with the nearest name that was asked for there.
    void checkAllRead() const;

  private:
    ContentFile();
    void parse(std::string_view text);
    std::unique_ptr<nlohmann::json> json_;
    std::unique_ptr<ContentReads> reads_;
    std::string name_;
};

/// Turns a library error that escaped a parser (one that used raw()) into a ContentError naming the file.
[[noreturn]] void rethrowAsContentError(const std::string& file);

template <class Parse>
auto readContentFrom(const ContentFile& file, Parse&& parse) {
    try {
        auto result = parse(file.root());
        file.checkAllRead();
        return result;
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception&) {
        rethrowAsContentError(file.name());
    }
}

/// Reads the file at `path`, hands its root to `parse` (a callable taking const ContentNode& and
/// returning a record) and refuses members the parser did not read. Every fault is a ContentError.
template <class Parse>
auto readContent(const std::string& path, Parse&& parse) {
    return readContentFrom(ContentFile(path), std::forward<Parse>(parse));
}

/// As readContent, for `text` named `name` in messages.
template <class Parse>
auto readContentText(std::string_view text, std::string name, Parse&& parse) {
    return readContentFrom(ContentFile::fromText(text, std::move(name)), std::forward<Parse>(parse));
}

}  // namespace br
