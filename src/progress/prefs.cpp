/*
 * Forwards typed keys to the preference store. The key's type picks the overload, and the store is
 * looked up on each call, so a new runtime's store is used without any reset.
 */
#include "progress/prefs.h"

#include "platform/core/runtime.h"

namespace br::prefs {
namespace {
PrefStore& store() { return Runtime::current().prefs(); }
}  // namespace

int32_t get(const IntPref& key) { return store().getInt(key.name, key.fallback); }
float get(const FloatPref& key) { return store().getFloat(key.name, key.fallback); }
std::string get(const TextPref& key) { return store().getString(key.name, key.fallback); }

void set(const IntPref& key, int32_t value) { store().setInt(key.name, value); }
void set(const FloatPref& key, float value) { store().setFloat(key.name, value); }
void set(const TextPref& key, std::string_view value) { store().setString(key.name, value); }

}  // namespace br::prefs
