#pragma once
// Reading and writing the catalogue's fixed keys in the current runtime's preference store, with the
// catalogue's value for an absent key.

#include <cstdint>
#include <string>

#include "progress/keys.h"

namespace br::prefs {

/// The stored value, or the key's fallback when it is absent (or holds another type).
int32_t get(const IntPref& key);
float get(const FloatPref& key);
std::string get(const TextPref& key);

/// Stores the value at once (the store writes through to disk).
void set(const IntPref& key, int32_t value);
void set(const FloatPref& key, float value);
void set(const TextPref& key, std::string_view value);

}  // namespace br::prefs
