/*
 * Converts environment and prop kinds to their text names and back. Each direction uses a table
 * indexed by the enum's number, so a name and its kind are tied together only by position.
 */
#include "platform/world/world_desc.h"

#include <array>

namespace br {
namespace {

// Entries follow the order of EnvironmentKind: Desert is number 3, so "desert" must stay at index
// 3.
constexpr std::array<std::string_view, 5> kEnvironments{"countryside", "jungle", "racetrack", "desert",
                                                        "snow"};
constexpr std::array<std::string_view, kPropKindCount> kProps{
    "tree", "palm", "pine", "rock", "bush", "fence", "pole", "house", "barn", "bridge", "cactus", "tyre"};

}  // namespace

std::string_view environmentName(EnvironmentKind kind) {
    const auto i = static_cast<size_t>(kind);
    // The unsigned cast turns a negative kind into a huge index, so this one check covers both
    // ends.
    return i < kEnvironments.size() ? kEnvironments[i] : kEnvironments[0];
}

std::optional<EnvironmentKind> environmentByName(std::string_view name) {
    for (size_t i = 0; i < kEnvironments.size(); ++i)
        if (kEnvironments[i] == name) return static_cast<EnvironmentKind>(i);
    return std::nullopt;
}

std::string_view propName(PropKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < kProps.size() ? kProps[i] : kProps[0];
}

std::optional<PropKind> propByName(std::string_view name) {
    for (size_t i = 0; i < kProps.size(); ++i)
        if (kProps[i] == name) return static_cast<PropKind>(i);
    return std::nullopt;
}

}  // namespace br
