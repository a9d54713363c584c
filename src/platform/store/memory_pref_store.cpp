/*
 * Holds each preference as a variant in a hash map, so the stored alternative is also the key's
 * type. The setters and deletes go through put(), erase() and clear(), which a derived store can
 * call to change memory alone.
 */
#include "platform/store/memory_pref_store.h"

namespace br {

// The pointer stays valid until its entry is erased; adding other keys does not move it.
const MemoryPrefStore::Value* MemoryPrefStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int32_t MemoryPrefStore::getInt(std::string_view key, int32_t def) const {
    const Value* v = find(key);
    // get_if yields null for another alternative, so a key holding the float 1.5 gives the
    // caller's default here, without conversion.
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : def;
}

float MemoryPrefStore::getFloat(std::string_view key, float def) const {
    const Value* v = find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : def;
}

std::string MemoryPrefStore::getString(std::string_view key, std::string_view def) const {
    const Value* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(def);
}

void MemoryPrefStore::setInt(std::string_view key, int32_t value) { put(key, value); }
void MemoryPrefStore::setFloat(std::string_view key, float value) { put(key, value); }
void MemoryPrefStore::setString(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

bool MemoryPrefStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

std::optional<PrefType> MemoryPrefStore::typeOf(std::string_view key) const {
    const Value* v = find(key);
    if (!v) return std::nullopt;
    // The cases follow the order of the alternatives in Value; reordering the variant means
    // changing them too.
    switch (v->index()) {
        case 0:
            return PrefType::Int;
        case 1:
            return PrefType::Float;
        default:
            return PrefType::String;
    }
}

void MemoryPrefStore::deleteKey(std::string_view key) { erase(key); }
void MemoryPrefStore::deleteAll() { clear(); }

// Replacing the whole variant lets a key change its type, and a std::string key is built only for
// a new entry.
void MemoryPrefStore::put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
}

void MemoryPrefStore::erase(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

}  // namespace br
