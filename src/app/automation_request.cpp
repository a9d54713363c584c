/*
 * Reads typed fields out of one JSON command and throws RequestError with a message for the client
 * when a field is missing or of the wrong type. The getters build on each other: raw() finds the
 * field or throws, the typed getters check what it holds, and the optional ones ask has() first
 * and then hand over to the typed getter. Messages name the field through label(), which adds the
 * prefix for nested values. Nothing is changed or cached, so getters can be called in any order
 * and repeatedly.
 */
#include "app/automation_request.h"

#include <cmath>
#include <sstream>

namespace br {
namespace {

using nlohmann::json;

// The words carry their own article because they are placed straight after "not " in messages, as
// in "must be a string, not a number".
const char* typeName(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        default:
            return "an unsupported value";
    }
}

// Stream formatting keeps limits short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000". It rounds to six significant digits, and 1e6 prints as "1e+06".
std::string numberText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

// Only a reference to `command` is kept, so the JSON must outlive this object; passing a temporary
// would leave it dangling.
Request::Request(const json& command, std::string prefix) : command_(command), prefix_(std::move(prefix)) {}

// With prefix "touches[1]." and field "x" this gives "touches[1].x", quotes included.
std::string Request::label(std::string_view field) const {
    return "\"" + prefix_ + std::string(field) + "\"";
}

// The pointer leads into the command itself and is null only when the key is absent. A key whose
// value is JSON null counts as present, so the optional getters reject it as a wrong type instead
// of treating it as left out.
const json* Request::find(std::string_view field) const {
    auto it = command_.find(field);
    return it == command_.end() ? nullptr : &*it;
}

void Request::allowOnly(std::initializer_list<std::string_view> fields) const {
    for (auto it = command_.begin(); it != command_.end(); ++it) {
        const std::string& key = it.key();
        if (key == "cmd") continue;
        bool known = false;
        for (std::string_view f : fields) known = known || key == f;
        if (known) continue;
        std::string allowed;
        // The list is built only once an unknown key has turned up. With "frames" allowed, a
        // command holding "frame" gets: unknown field "frame" (expected: frames).
        for (std::string_view f : fields) allowed += (allowed.empty() ? "" : ", ") + std::string(f);
        throw RequestError(
            "unknown field " + label(key) +
            (allowed.empty() ? " (this command takes no fields)" : " (expected: " + allowed + ")"));
    }
}

bool Request::has(std::string_view field) const { return find(field) != nullptr; }

const json& Request::raw(std::string_view field) const {
    const json* v = find(field);
    if (!v) throw RequestError("missing field " + label(field));
    return *v;
}

std::string Request::string(std::string_view field) const {
    const json& v = raw(field);
    if (!v.is_string()) throw RequestError(label(field) + " must be a string, not " + typeName(v));
    return v.get<std::string>();
}

// Only an absent field gives nullopt; one that is present but not a string still throws. The other
// optional getters work the same way.
std::optional<std::string> Request::optString(std::string_view field) const {
    if (!has(field)) return std::nullopt;
    return string(field);
}

std::string Request::name(std::string_view field, size_t maxLength) const {
    std::string s = string(field);
    if (s.empty()) throw RequestError(label(field) + " must not be empty");
    // size() counts bytes, not characters, so a two-byte UTF-8 letter such as "é" uses up two of
    // the limit.
    if (s.size() > maxLength)
        throw RequestError(label(field) + " is too long (at most " + std::to_string(maxLength) + " bytes)");
    return s;
}

bool Request::boolean(std::string_view field) const {
    const json& v = raw(field);
    if (!v.is_boolean()) throw RequestError(label(field) + " must be true or false, not " + typeName(v));
    return v.get<bool>();
}

std::optional<bool> Request::optBool(std::string_view field) const {
    if (!has(field)) return std::nullopt;
    return boolean(field);
}

int64_t Request::integer(std::string_view field, int64_t lo, int64_t hi, std::string_view hint) const {
    const json& v = raw(field);
    std::string range = " from " + std::to_string(lo) + " to " + std::to_string(hi);
    std::string tail = hint.empty() ? std::string() : " (" + std::string(hint) + ")";
    if (v.is_number_unsigned()) {
        // Unsigned values above int64 range are out of range however they compare.
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) throw RequestError(label(field) + " must be" + range + tail);
        return static_cast<int64_t>(u);
    }
    // The library answers true here for unsigned values as well, so the unsigned branch has to
    // come first: 2^63 read as int64_t would turn negative.
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < lo || i > hi) throw RequestError(label(field) + " must be" + range + tail);
        return i;
    }
    if (v.is_number_float()) {
        // The 9e18 bound lies just below 2^63 (about 9.22e18) and keeps the cast to int64_t
        // defined. Comparing with `hi` alone would not do: the largest int64_t rounds up to 2^63
        // as a double.
        double d = v.get<double>();
        // 3.0 is accepted as 3; 2.5, infinities and huge values are not.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e18 && d >= static_cast<double>(lo) &&
            d <= static_cast<double>(hi))
            return static_cast<int64_t>(d);
        throw RequestError(label(field) + " must be a whole number" + range + tail);
    }
    throw RequestError(label(field) + " must be a whole number" + range + ", not " + typeName(v));
}

std::optional<int64_t> Request::optInteger(std::string_view field, int64_t lo, int64_t hi) const {
    if (!has(field)) return std::nullopt;
    return integer(field, lo, hi);
}

double Request::number(std::string_view field, double lo, double hi, std::string_view hint) const {
    const json& v = raw(field);
    std::string tail = hint.empty() ? std::string() : " (" + std::string(hint) + ")";
    // The hint is left out here, since it explains the range and not the type.
    if (!v.is_number())
        throw RequestError(label(field) + " must be a number from " + numberText(lo) + " to " +
                           numberText(hi) + ", not " + typeName(v));
    double d = v.get<double>();
    // The finite test is needed beside the comparisons: NaN is neither below `lo` nor above `hi`
    // and would pass both. The limits themselves are accepted.
    if (!std::isfinite(d) || d < lo || d > hi)
        throw RequestError(label(field) + " must be a finite number from " + numberText(lo) + " to " +
                           numberText(hi) + tail);
    return d;
}

std::optional<double> Request::optNumber(std::string_view field, double lo, double hi) const {
    if (!has(field)) return std::nullopt;
    return number(field, lo, hi);
}

glm::vec3 Request::vec3(std::string_view field) const {
    const json& v = raw(field);
    if (!v.is_array() || v.size() != 3)
        throw RequestError(label(field) + " must be a list of three numbers [x, y, z]");
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        const json& e = v[static_cast<size_t>(i)];
        // An element that is not a number becomes NAN, so it fails the same test as a non-finite
        // one and shares its message.
        double d = e.is_number() ? e.get<double>() : NAN;
        if (!std::isfinite(d) || std::fabs(d) > kMaxCoordinate)
            throw RequestError(label(field) + " must hold three finite numbers within ±" +
                               numberText(kMaxCoordinate));
        // Narrowing comes after the bound check, so it cannot overflow, but it does round: near
        // 1e6 neighbouring floats are 0.0625 apart.
        out[i] = static_cast<float>(d);
    }
    return out;
}

std::optional<glm::vec3> Request::optVec3(std::string_view field) const {
    if (!has(field)) return std::nullopt;
    return vec3(field);
}

}  // namespace br
