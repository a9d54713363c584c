#include "scenes/content.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace br {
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

// Line and column of a byte offset, for parse errors.
std::string lineColumn(std::string_view text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

std::string contentDir() {
    if (const char* env = std::getenv("BACKROAD_CONTENT_DIR"); env && *env) return env;
#ifdef BACKROAD_CONTENT_DIR
    return BACKROAD_CONTENT_DIR;
#else
    return "content";
#endif
}

void ContentNode::fail(std::string_view expected) const {
    throw ContentError(file_ + ": " + (path_.empty() ? "/" : path_) + ": expected " + std::string(expected) +
                       ", found " + typeName(*value_));
}

bool ContentNode::has(std::string_view key) const {
    return value_->is_object() && value_->find(key) != value_->end();
}

ContentNode ContentNode::at(std::string_view key) const {
    if (!value_->is_object()) fail("an object");
    auto it = value_->find(key);
    if (it == value_->end())
        throw ContentError(file_ + ": " + (path_.empty() ? "/" : path_) + ": expected a member \"" +
                           std::string(key) + "\"");
    return ContentNode(*it, file_, path_ + "/" + std::string(key));
}

ContentNode ContentNode::at(size_t index) const {
    if (!value_->is_array()) fail("an array");
    if (index >= value_->size())
        throw ContentError(file_ + ": " + path_ + ": expected at least " + std::to_string(index + 1) +
                           " elements");
    return ContentNode((*value_)[index], file_, path_ + "/" + std::to_string(index));
}

size_t ContentNode::size() const {
    if (!value_->is_array()) fail("an array");
    return value_->size();
}

int ContentNode::getInt() const {
    if (!value_->is_number_integer()) fail("an integer");
    auto v = value_->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) fail("a 32-bit integer");
    return static_cast<int>(v);
}

double ContentNode::getNumber() const {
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

ContentFile::ContentFile(const std::string& path) : name_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(path + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    parse(ss.str());
}

ContentFile ContentFile::fromText(std::string_view text, std::string name) {
    ContentFile f;
    f.name_ = std::move(name);
    f.parse(text);
    return f;
}

void ContentFile::parse(std::string_view text) {
    try {
        json_ = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(name_ + ": " + lineColumn(text, e.byte > 0 ? e.byte - 1 : 0) +
                           ": expected valid JSON (" + e.what() + ")");
    }
}

}  // namespace br
