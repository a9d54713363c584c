/*
 * Builds the text of composite preference keys. Numbered keys go through compose, while keys that
 * start with a text supplied by the caller go through joined. The results are save-file names, so
 * a changed word or argument order makes existing saves unreadable under that key.
 */
#include "progress/keys.h"

namespace br::keys {
namespace {
// Keys made of a scene-given text and a fixed word.
std::string joined(std::string_view head, std::string_view tail) {
    // Copies the view into an owned string, so the returned key doesn't depend on the caller's
    // buffer.
    std::string key(head);
    key += tail;
    return key;
}
}  // namespace

std::string compose(std::string_view word, std::initializer_list<int32_t> numbers) {
    std::string key(word);
    // Numbers are appended in list order and a negative one keeps its minus sign, so {3, -1} adds
    // "3-1".
    for (int32_t n : numbers) key += std::to_string(n);
    return key;
}

std::string levelId(int32_t levelIndex) { return compose("level_id", {levelIndex}); }
std::string unlockedPlayer(int32_t playerID) { return compose("UnlockedPlayer", {playerID}); }
std::string allPlayers(int32_t position) { return compose("AllPlayers", {position}); }
std::string colorPurchased(int32_t playerID, int32_t colorIndex) {
    return compose("colorPurchased", {playerID, colorIndex});
}
std::string tyrePurchased(int32_t playerID, int32_t tyreIndex) {
    return compose("tyrePurchased", {playerID, tyreIndex});
}
std::string spoilerPurchased(int32_t playerID, int32_t spoilerIndex) {
    return compose("spoilerPurchased", {playerID, spoilerIndex});
}
std::string decalsPurchased(int32_t playerID, int32_t decalIndex) {
    return compose("decalsPurchased", {playerID, decalIndex});
}
// The only numbered key with a trailing word: vehicle 4 gives "PlayerColor4playerStats".
std::string playerColor(int32_t playerID) { return compose("PlayerColor", {playerID}) + "playerStats"; }
std::string playerTyres(int32_t playerID) { return compose("PlayerTyres", {playerID}); }
std::string playerSpoilers(int32_t playerID) { return compose("PlayerSpoilers", {playerID}); }
std::string playerDecals(int32_t playerID) { return compose("PlayerDecals", {playerID}); }
std::string bodyColor(std::string_view objectName) { return joined(objectName, "_Color"); }
std::string wheelRadius(std::string_view prefix) { return joined(prefix, "wheelRadius"); }
std::string springLength(std::string_view prefix) { return joined(prefix, "springLength"); }
std::string springStrength(std::string_view prefix) { return joined(prefix, "springStrength"); }
// The spelling "wheelOfset" is part of the stored key.
std::string wheelOfset(std::string_view prefix) { return joined(prefix, "wheelOfset"); }

}  // namespace br::keys
