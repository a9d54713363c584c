/*
 * Reads a JSON file strictly and reports each refusal with the file and the place in it.
 * ContentFile loads and parses the text, and root() gives a ContentNode that points into the
 * parsed tree and shares the file's ContentReads. As a parser walks down through at(), has() and
 * members(), the nodes note there which members were reached and which names were asked for.
 * checkAllRead must run after the parser, since it compares the tree with those notes and throws
 * for the first member left over.
 */
#include "scenes/content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/strict_json.h"

namespace br {

// What the parser of one file looked at, so that everything else can be refused as unknown.
class ContentReads {
  public:
    /// Keys asked for on each object, present or not (the names an unknown field is compared with).
    std::unordered_map<const nlohmann::json*, std::vector<std::string>> asked;
    /// Member values a parser reached.
    std::unordered_set<const nlohmann::json*> read;
    /// Subtrees handed out unchecked.
    std::unordered_set<const nlohmann::json*> whole;

    // Objects are identified by address, which works because the tree sits on the heap and is not
    // changed after parsing. The search keeps a name asked for twice from being listed twice in a
    // hint.
    void ask(const nlohmann::json& object, std::string_view key) {
        auto& keys = asked[&object];
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.emplace_back(key);
    }
};

namespace {

const char* typeName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

}  // namespace

std::string contentDir() {
    // An empty variable counts as unset, so it falls through to the configured directory.
    if (const char* env = std::getenv("BACKROAD_CONTENT_DIR"); env && *env) return env;
#ifdef BACKROAD_CONTENT_DIR
    return BACKROAD_CONTENT_DIR;
#else
    return "content";
#endif
}

void ContentNode::fail(std::string_view expected) const { fail(expected, typeName(*value_)); }

// The root has an empty path, which is printed as "/" so that the message still shows a place.
void ContentNode::fail(std::string_view expected, std::string_view found) const {
    throw ContentError(file_ + ": " + (path_.empty() ? "/" : path_) + ": expected " + std::string(expected) +
                       ", found " + std::string(found));
}

bool ContentNode::has(std::string_view key) const {
    if (!value_->is_object()) return false;
    // Noted before the lookup, so that an optional key that is absent can still be suggested for a
    // misspelt one.
    if (reads_) reads_->ask(*value_, key);
    auto it = value_->find(key);
    if (it == value_->end()) return false;
    if (reads_) reads_->read.insert(&*it);
    return true;
}

ContentNode ContentNode::at(std::string_view key) const {
    if (!value_->is_object()) fail("an object");
    if (reads_) reads_->ask(*value_, key);
    auto it = value_->find(key);
    if (it == value_->end())
        throw ContentError(file_ + ": " + (path_.empty() ? "/" : path_) + ": expected a member \"" +
                           std::string(key) + "\"");
    if (reads_) reads_->read.insert(&*it);
    return child(*it, path_ + "/" + std::string(key));
}

// Elements are not noted as read: checkAllRead refuses members of objects only and walks through
// arrays to find them. Asking for index 2 of a two-element array fails with "expected at least 3
// elements".
ContentNode ContentNode::at(size_t index) const {
    if (!value_->is_array()) fail("an array");
    if (index >= value_->size())
        throw ContentError(file_ + ": " + (path_.empty() ? "/" : path_) + ": expected at least " +
                           std::to_string(index + 1) + " elements");
    return child((*value_)[index], path_ + "/" + std::to_string(index));
}

std::vector<std::pair<std::string, ContentNode>> ContentNode::members() const {
    if (!value_->is_object()) fail("an object");
    std::vector<std::pair<std::string, ContentNode>> out;
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        // Marks the direct members only; fields of an object inside one of them must still be read
        // by the parser.
        if (reads_) reads_->read.insert(&*it);
        out.emplace_back(it.key(), child(*it, path_ + "/" + it.key()));
    }
    return out;
}

const nlohmann::json& ContentNode::raw() const {
    if (reads_) reads_->whole.insert(value_);
    return *value_;
}

size_t ContentNode::size() const {
    if (!value_->is_array()) fail("an array");
    return value_->size();
}

int ContentNode::getInt() const {
    // The test is on how the number was written: 3 passes, while 3.0 is a float and is refused.
    if (!value_->is_number_integer()) fail("an integer");
    auto v = value_->get<int64_t>();
    // The value is held in 64 bits until this check, so 3000000000 is refused instead of being
    // narrowed to a different int.
    if (v < INT32_MIN || v > INT32_MAX) fail("a 32-bit integer", std::to_string(v));
    return static_cast<int>(v);
}

double ContentNode::getNumber() const {
    // Integers pass as well, so a designer may write 1 for 1.0.
    if (!value_->is_number()) fail("a number");
    return value_->get<double>();
}

bool ContentNode::getBool() const {
    if (!value_->is_boolean()) fail("true or false");
    return value_->get<bool>();
}

std::string ContentNode::getString() const {
    if (!value_->is_string()) fail("a string");
    return value_->get<std::string>();
}

int ContentNode::getIntIn(std::string_view key, int lo, int hi) const {
    ContentNode n = at(key);
    int v = n.getInt();
    if (v < lo || v > hi) {
        throw ContentError(file_ + ": " + n.path() + ": expected an integer from " + std::to_string(lo) +
                           " to " + std::to_string(hi) + ", found " + std::to_string(v));
    }
    return v;
}

double ContentNode::getNumberIn(std::string_view key, double lo, double hi) const {
    ContentNode n = at(key);
    double v = n.getNumber();
    // The negated form also refuses NaN, for which both comparisons are false.
    if (!(v >= lo && v <= hi)) {
        // Plain figures ("0 to 1, found 250"), as a designer writes them.
        auto plain = [](double x) {
            std::ostringstream o;
            // Ten digits are enough to print 1000000000 in full, where the stream's default of six
            // would give 1e+09.
            o << std::setprecision(10) << x;
            return o.str();
        };
        n.fail("a number from " + plain(lo) + " to " + plain(hi), plain(v));
    }
    return v;
}

// Compares exactly, including case, and returns the position in choices, so callers depend on the
// order of that list. The names are gathered along the way for the error: three choices read "a",
// "b" or "c".
size_t ContentNode::getChoice(std::string_view key, std::initializer_list<std::string_view> choices) const {
    ContentNode n = at(key);
    const std::string s = n.getString();
    size_t i = 0;
    std::string names;
    for (std::string_view c : choices) {
        if (s == c) return i;
        names += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + nlohmann::json(c).dump();
        ++i;
    }
    n.fail(names, nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {

/// Whole file into `out`; empty when it was read, else why not.
std::string readWholeFile(const std::string& path, std::string& out) {
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so that the file type
    // can be checked below; O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    // Closes the descriptor on every return below. The strerror text is built before the
    // destructor runs, so close() cannot alter the reported errno.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    // A pipe or a device could block start-up or never end.
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    // Checked before the resize, so an oversized file is refused without allocating room for it.
    if (static_cast<unsigned long long>(st.st_size) > kMaxContentFileBytes)
        return "larger than " + std::to_string(kMaxContentFileBytes >> 20) + " MiB";
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // read() may deliver less than asked for or be interrupted by a signal, hence the loop. If the
    // file shrank after fstat, it stops at the end and the resize below trims the unused tail.
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return {};
}

// Levenshtein distance in bytes, kept in a single row: after pass i, row[j] is the cost of turning
// the first i bytes of a into the first j of b. diagonal saves the previous pass's row[j - 1]
// before it is lost. "prise" and "price" differ by one substitution, giving 1.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Quotes and escapes s for a message. The replace handler matters because dump() would otherwise
// throw on invalid UTF-8.
std::string jsonText(std::string_view s) {
    return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

ContentFile::ContentFile()
    : json_(std::make_unique<nlohmann::json>()), reads_(std::make_unique<ContentReads>()) {}
// Defaulted here because unique_ptr needs the complete ContentReads to destroy it, and the header
// only declares that class. A move hands over the heap objects, so nodes made earlier still point
// at the right tree.
ContentFile::~ContentFile() = default;
ContentFile::ContentFile(ContentFile&&) noexcept = default;
ContentFile& ContentFile::operator=(ContentFile&&) noexcept = default;

// Delegates first, because parse() writes through json_, which must already be allocated.
ContentFile::ContentFile(const std::string& path) : ContentFile() {
    name_ = path;
    std::string text;
    std::string why = readWholeFile(path, text);
    if (!why.empty()) throw ContentError(path + ": cannot be read (" + why + ")");
    parse(text);
}

ContentFile ContentFile::fromText(std::string_view text, std::string name) {
    ContentFile f;
    f.name_ = std::move(name);
    f.parse(text);
    return f;
}

void ContentFile::parse(std::string_view text) {
    JsonError e;
    if (parseStrictJson(text, *json_, e)) return;
    if (e.path) throw ContentError(name_ + ": " + (e.path->empty() ? "/" : *e.path) + ": " + e.message);
    const std::string where = "line " + std::to_string(e.line) + ", column " + std::to_string(e.column);
    // Such a message already says what was expected, so it is not wrapped in a second "expected".
    if (e.message.rfind("expected ", 0) == 0) throw ContentError(name_ + ": " + where + ": " + e.message);
    throw ContentError(name_ + ": " + where + ": expected valid JSON (" + e.message + ")");
}

ContentNode ContentFile::root() const { return ContentNode(*json_, name_, "", reads_.get()); }

void ContentFile::checkAllRead() const {
    const ContentReads& reads = *reads_;
    // Nesting is bounded by the parser, so the walk cannot run out of stack.
    auto walk = [&](auto& self, const nlohmann::json& v, const std::string& path) -> void {
        // A subtree taken through raw() is skipped entirely, since its reads were not tracked.
        if (reads.whole.count(&v)) return;
        if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i) self(self, v[i], path + "/" + std::to_string(i));
            return;
        }
        if (!v.is_object()) return;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string place = path + "/" + it.key();
            if (!reads.read.count(&*it)) {
                auto asked = reads.asked.find(&v);
                std::vector<std::string> known;
                if (asked != reads.asked.end()) known = asked->second;
                std::sort(known.begin(), known.end());
                std::string hint;
                // A suggestion needs a distance of at most 2, and below the length of the known
                // name when that is 2 or more; otherwise "xy" would suggest "id" by replacing both
                // letters. As the names are sorted and the test is strict, a tie goes to the first
                // in order.
                size_t best = 3;
                for (const std::string& k : known) {
                    size_t d = editDistance(it.key(), k);
                    if (d < best && d < std::max<size_t>(k.size(), 2)) {
                        best = d;
                        hint = "; did you mean " + jsonText(k) + "?";
                    }
                }
                if (hint.empty() && !known.empty()) {
                    hint = "; expected one of ";
                    for (size_t i = 0; i < known.size(); ++i) hint += (i ? ", " : "") + jsonText(known[i]);
                } else if (hint.empty()) {
                    hint = "; nothing is read from this object";
                }
                throw ContentError(name_ + ": " + place + ": unknown field" + hint);
            }
            // Goes deeper only into members that were read, so an unknown object is reported
            // itself, not by its contents.
            self(self, *it, place);
        }
    };
    walk(walk, *json_, "");
}

// Must be called while an exception is being handled: the bare throw raises that one again to get
// at its text, and without one it would end the program.
void rethrowAsContentError(const std::string& file) {
    try {
        throw;
    } catch (const std::exception& e) {
        throw ContentError(file + ": " + e.what());
    }
}

}  // namespace br
