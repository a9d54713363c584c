#pragma once
// Small blocks by size class, carved from large chunks. A scene's objects, components, physics records
// and Bullet objects come from here, so that a level's worth of them lies together in memory and leaves
// without the heap having to merge tens of thousands of freed neighbours (at a hundred thousand colliders
// that merging outgrew the teardown itself). Under the sanitizers every block comes from the ordinary
// heap instead, so that use after free and leaks are still caught.

#include <cstddef>
#include <vector>

namespace br {

/// Free blocks in size classes of 16 bytes up to `kLargest`, over chunks it owns and frees when it goes.
/// Not thread-safe by itself. The free blocks of a class are a stack of addresses rather than a list
/// linked through the blocks: taking one then reads the next address from a dense array instead of from
/// the last block freed, which at a level's size is a miss of the caches, one after the other.
class BlockPool {
  public:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargest = 512;
    static constexpr std::size_t kClasses = kLargest / kGrain + 1;
    static constexpr std::size_t kChunk = 64 * 1024;
    /// A class that has grown past this many bytes takes chunks of kLargeChunk, in huge pages where the
    /// system gives them: a level's worth of blocks then needs a few entries of the address cache, not
    /// one for every 4 KB.
    static constexpr std::size_t kGrown = 1024 * 1024;
    static constexpr std::size_t kLargeChunk = 2 * 1024 * 1024;

    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    static std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

    /// A block of at least `size` bytes (1..kLargest), 16-byte aligned; the last one given back first.
    void* take(std::size_t size);
    /// Gives back a block that take(size) handed out, with the same size.
    void give(void* p, std::size_t size);

    /// Moves every free block of the size class to `out` (a fresh chunk's worth when there is none).
    void takeAll(std::size_t cls, std::vector<void*>& out);
    /// Moves the blocks in `in` (of the size class) back to the pool.
    void giveAll(std::size_t cls, std::vector<void*>& in);

    std::size_t chunkCount() const { return chunks_.size(); }

    /// Splits a new chunk into blocks of the size class, pushed so that they come off `out` in address
    /// order: a scene built in order then lies in order.
    void carve(std::size_t cls, std::vector<void*>& out);

  private:
    std::vector<void*> free_[kClasses];
    struct Chunk {
        char* at;
        std::size_t size;
    };
    std::vector<Chunk> chunks_;
    std::size_t grown_[kClasses] = {};  // bytes carved for each class so far
};

namespace pool {

/// False under the sanitizers: then every block below comes from the ordinary heap.
bool enabled();
/// A block of `size` bytes from the process's pools (each thread keeps free lists of its own); larger
/// blocks come from the heap. Pair with release(p, size).
void* acquire(std::size_t size);
void release(void* p, std::size_t size) noexcept;

}  // namespace pool

/// A standard allocator over the pools, for the small lists every scene object has.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
    T* allocate(std::size_t n) { return static_cast<T*>(pool::acquire(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pool::release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using PooledVector = std::vector<T, PoolAllocator<T>>;

/// Asks for the first `bytes` of `p` to be brought into the caches, for a loop over many objects that
/// will reach this one a few steps on: at a level's size each object would otherwise be a wait on memory.
inline void prefetch(const void* p, std::size_t bytes) {
    const char* c = static_cast<const char*>(p);
    for (std::size_t off = 0; off < bytes; off += 64) __builtin_prefetch(c + off);
}

}  // namespace br
