#pragma once
// The persistent key-value preference store: 32-bit integers, 32-bit floats and strings by key.
// A key holds one value of one type; reading it as another type yields the caller's default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace br {

enum class PrefType { Int, Float, String };

/// Where the latest write of a key stands.
enum class PrefDurability {
    /// In durable storage.
    Saved,
    /// Refused by the file (a full disk, say): held in memory and written again, in order, a few seconds
    /// later, or at the next write, flush or close, whichever comes first.
    Pending,
    /// The store keeps nothing past this run (no file, or one it may only read).
    MemoryOnly,
};

class PrefStore {
  public:
    virtual ~PrefStore() = default;

    virtual int32_t getInt(std::string_view key, int32_t def = 0) const = 0;
    virtual float getFloat(std::string_view key, float def = 0.0f) const = 0;
    virtual std::string getString(std::string_view key, std::string_view def = {}) const = 0;

    /// Writes go through to durable storage before the call returns (where the store has any).
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    virtual bool hasKey(std::string_view key) const = 0;
    /// The type the key holds, or nothing when it is absent.
    virtual std::optional<PrefType> typeOf(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    /// Writes what is pending and makes written values durable where the store can.
    virtual void flush() = 0;

    /// Where the latest write of `key` stands (a key never written reads as saved in a file store).
    virtual PrefDurability durability(std::string_view key) const = 0;
    /// Why writes are not reaching durable storage (empty when they are, or nothing was refused).
    virtual std::string writeProblem() const = 0;

    /// Writes between beginGroup and the matching endGroup belong together (a purchase's coins and the
    /// item it buys): reads see each at once, but they reach durable storage in one transaction when the
    /// outermost group ends, so a crash leaves all or none of them. A group the file refuses stays
    /// pending as one. Groups nest; use PrefWriteGroup rather than the pair.
    virtual void beginGroup() {}
    virtual void endGroup() {}
    /// Called every frame: writes refused earlier are tried again once every few seconds.
    virtual void retryPending() {}
};

/// Holds a group of writes open for its lifetime (see PrefStore::beginGroup).
class PrefWriteGroup {
  public:
    explicit PrefWriteGroup(PrefStore& store) : store_(store) { store_.beginGroup(); }
    ~PrefWriteGroup() { store_.endGroup(); }
    PrefWriteGroup(const PrefWriteGroup&) = delete;
    PrefWriteGroup& operator=(const PrefWriteGroup&) = delete;

  private:
    PrefStore& store_;
};

}  // namespace br
