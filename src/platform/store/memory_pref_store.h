#pragma once
// A preference store that lives in memory only: the cache behind the file-backed store, and the store tests
// use.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/store/pref_store.h"

namespace br {

/// Not thread-safe: the game reads and writes preferences on the main thread only.
class MemoryPrefStore : public PrefStore {
  public:
    using Value = std::variant<int32_t, float, std::string>;

    int32_t getInt(std::string_view key, int32_t def = 0) const final;
    float getFloat(std::string_view key, float def = 0.0f) const final;
    std::string getString(std::string_view key, std::string_view def = {}) const final;

    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const final;
    std::optional<PrefType> typeOf(std::string_view key) const final;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    /// Nothing to write: a memory store keeps nothing past its own lifetime.
    void flush() override {}
    PrefDurability durability(std::string_view) const override { return PrefDurability::MemoryOnly; }
    /// Set by whoever chose memory over a file (see setWriteProblem), so callers can say why.
    std::string writeProblem() const override { return memoryReason_; }
    /// Records why this run keeps preferences in memory only.
    void setWriteProblem(std::string reason) { memoryReason_ = std::move(reason); }
    /// Every entry, for copying a store.
    const auto& entries() const { return values_; }

  protected:
    /// Stores the value in memory without any write-through (used when loading and after a durable write).
    void put(std::string_view key, Value value);
    void erase(std::string_view key);
    void clear() { values_.clear(); }

  private:
    // Transparent hash and equality let reads look up a string_view without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    const Value* find(std::string_view key) const;

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    std::string memoryReason_;
};

}  // namespace br
