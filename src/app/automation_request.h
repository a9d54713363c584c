#pragma once
// Typed, validated access to the fields of one automation command. Every getter either returns a value
// that is safe to use (finite, in range, of the right type) or throws RequestError with a message that
// names the field and what was expected; the driver turns that into an {"ok":false} answer.

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace br {

/// A command that cannot be carried out as given; what() is the message for the client.
class RequestError : public std::runtime_error {
  public:
    explicit RequestError(const std::string& message) : std::runtime_error(message) {}
};

/// Largest magnitude accepted for positions, angles, touch coordinates and axis values: far beyond any
/// level, and safely inside float range.
inline constexpr double kMaxCoordinate = 1e6;

class Request {
  public:
    /// `command` must be a JSON object; its "cmd" field is checked by the caller. `prefix` goes before
    /// field names in messages (e.g. "touches[1]." for an element of a list).
    explicit Request(const nlohmann::json& command, std::string prefix = {});

    /// Throws when the command holds a field other than "cmd" and those listed (catches typos such as
    /// "frame" for "frames", which would otherwise be silently ignored).
    void allowOnly(std::initializer_list<std::string_view> fields) const;

    bool has(std::string_view field) const;

    std::string string(std::string_view field) const;
    std::optional<std::string> optString(std::string_view field) const;
    /// A non-empty string of at most `maxLength` bytes.
    std::string name(std::string_view field, size_t maxLength = 1024) const;

    bool boolean(std::string_view field) const;
    std::optional<bool> optBool(std::string_view field) const;

    /// A whole number in [lo, hi]; `hint` is added to the range error (e.g. how to split long runs).
    int64_t integer(std::string_view field, int64_t lo, int64_t hi, std::string_view hint = {}) const;
    std::optional<int64_t> optInteger(std::string_view field, int64_t lo, int64_t hi) const;

    /// A finite number in [lo, hi].
    double number(std::string_view field, double lo, double hi, std::string_view hint = {}) const;
    std::optional<double> optNumber(std::string_view field, double lo, double hi) const;

    /// An array of three finite numbers, each within ±kMaxCoordinate.
    glm::vec3 vec3(std::string_view field) const;
    std::optional<glm::vec3> optVec3(std::string_view field) const;

    const nlohmann::json& raw(std::string_view field) const;

  private:
    std::string label(std::string_view field) const;
    const nlohmann::json* find(std::string_view field) const;

    const nlohmann::json& command_;
    std::string prefix_;
};

}  // namespace br
