/*
 * Reads JSON through nlohmann's SAX events, so that repeated keys and deep nesting are refused
 * during the parse. parseStrictJson first looks for a NUL byte, then lets a StrictBuilder write
 * each value straight into the caller's object. The builder keeps a stack of open containers,
 * which also yields the path for the faults it detects itself. Faults reported by the parser carry
 * an offset instead, which becomes a line and column at the end.
 */
#include "platform/core/strict_json.h"

#include <cstring>
#include <set>
#include <vector>

namespace br {
namespace {

using json = nlohmann::json;

// Escapes a key for a JSON pointer, where "/" separates the parts: "a/b~c" becomes "a~1b~0c". One
// pass over the characters keeps the "~" of an inserted escape from being escaped again.
std::string pointerToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

/// nlohmann prefixes its messages with an "[json.exception...]" tag and a position we give ourselves.
std::string plainMessage(const char* what) {
    // Two cuts, each made only if its prefix is there: first the bracketed tag, then "parse error
    // at ..." up to the first colon and space. Other text passes unchanged.
    std::string s(what);
    if (!s.empty() && s[0] == '[') {
        size_t close = s.find("] ");
        if (close != std::string::npos) s.erase(0, close + 2);
    }
    // "parse error at line 1, column 3: syntax error while parsing value - invalid literal; ..."
    if (size_t colon = s.find(": "); s.rfind("parse error at ", 0) == 0 && colon != std::string::npos)
        s.erase(0, colon + 2);
    return s;
}

// Builds the value like the library's own DOM builder, and refuses repeated keys and deep nesting.
class StrictBuilder final : public nlohmann::json_sax<json> {
  public:
    // Holds references only, so the value and the error must outlive the builder.
    StrictBuilder(json& root, JsonError& error) : root_(root), error_(error) {}

    bool null() override { return value(nullptr); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(v); }
    bool number_unsigned(number_unsigned_t v) override { return value(v); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(std::move(v)); }
    bool binary(binary_t& v) override { return value(json::binary(std::move(v))); }

    bool start_object(std::size_t) override { return open(json::value_t::object); }
    bool start_array(std::size_t) override { return open(json::value_t::array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        Frame& f = frames_.back();
        // The set remembers every key of this object; insert reports false for one already there.
        // The library's own object would quietly reuse the member.
        if (!f.keys.insert(k).second) {
            error_.path = pathOfTop();
            error_.message = "expected each key once, found " + json(k).dump() + " twice";
            return false;
        }
        f.key = k;
        // Creates the member as null and remembers its address for the value that follows. slot_
        // goes out of date once a nested object sets it, but the next event in this object is then
        // a key or its end, so it is set again before use.
        slot_ = &(*f.container)[k];
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        // The position counts characters read, so the offending one is the last of them.
        error_.offset = position > 0 ? position - 1 : 0;
        // 406: a number too large for a double ("1e400"), which the library reports as out of range.
        if (e.id == 406) {
            // Steps back to the start of the number: in "[1e400]" the position is 6 and the token
            // has 5 characters, which gives offset 1.
            error_.offset = position >= token.size() ? position - token.size() : 0;
            error_.message =
                "expected a number within the range of a double, found " + token + " (number overflow)";
        } else {
            error_.message = plainMessage(e.what());
        }
        return false;
    }

  private:
    struct Frame {
        json* container;
        std::set<std::string> keys;
        std::string key;
    };

    // Stores a value as the root, the next array element or the member chosen by key(), and
    // returns its final address, which open() keeps as the container. Those addresses stay valid
    // because a parent array does not grow while a child is open.
    json* place(json&& v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        json* top = frames_.back().container;
        if (top->is_array()) {
            top->push_back(std::move(v));
            return &top->back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    template <class V>
    bool value(V&& v) {
        // Parentheses matter here: with braces the library could wrap the value in a one-element
        // array.
        place(json(std::forward<V>(v)));
        return true;
    }

    bool open(json::value_t type) {
        // Checked before the push: the 64th container finds 63 frames and passes, the 65th finds
        // 64 and is refused.
        if (frames_.size() >= kMaxJsonDepth) {
            error_.path = pathOfTop();
            error_.message = "expected at most " + std::to_string(kMaxJsonDepth) + " levels of nesting";
            return false;
        }
        frames_.push_back(Frame{place(json(type)), {}, {}});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    // The pointer of the innermost open container.
    std::string pathOfTop() const {
        // Each step is named by the parent, so the last frame adds nothing. With an object open as
        // the fourth element of "vehicles", the root gives "/vehicles" and the array, already of
        // size 4, gives "/3".
        std::string path;
        for (size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            path += "/";
            path += f.container->is_array() ? std::to_string(f.container->size() - 1) : pointerToken(f.key);
        }
        return path;
    }

    json& root_;
    JsonError& error_;
    std::vector<Frame> frames_;
    json* slot_ = nullptr;
};

void lineAndColumn(std::string_view text, size_t offset, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

}  // namespace

bool parseStrictJson(std::string_view text, nlohmann::json& out, JsonError& error) {
    // A reused error must lose its old path, since an empty path is what selects the line and
    // column below.
    error = JsonError{};
    auto locate = [&](size_t offset) {
        error.offset = offset;
        lineAndColumn(text, offset, error.line, error.column);
    };
    // The lexer takes a NUL byte for the end of the text and would ignore whatever follows it.
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        locate(static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
        error.message = "expected no NUL byte in a JSON text";
        return false;
    }
    StrictBuilder builder(out, error);
    bool ok = false;
    try {
        // The final true makes anything but whitespace after the value an error.
        ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    } catch (const json::exception& e) {
        error.message = plainMessage(e.what());
        ok = false;
    }
    if (ok) return true;
    // Faults with a path leave the position at its defaults.
    if (!error.path) locate(error.offset);
    if (error.message.empty()) error.message = "expected valid JSON";
    return false;
}

}  // namespace br
