#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/block_pool.h"

namespace br {
namespace {

// Bullet's own allocator keeps, in the word before each block, the address malloc returned (a multiple
// of 16). A pooled block keeps an odd word there instead, its size class shifted up by one, so a block
// is freed right whichever of the two made it.
constexpr std::size_t kHeader = 16;  // keeps the block 16-byte aligned

std::uintptr_t& wordBefore(void* p) { return reinterpret_cast<std::uintptr_t*>(p)[-1]; }

void* allocate(std::size_t size, int alignment) {
    if (alignment <= static_cast<int>(kHeader) && size + kHeader <= BlockPool::kLargest) {
        const std::size_t cls = BlockPool::classOf(size + kHeader);
        char* p = static_cast<char*>(pool::acquire(cls * BlockPool::kGrain)) + kHeader;
        wordBefore(p) = cls << 1 | 1;
        std::memset(p, 0, size);  // Bullet's own allocator hands out zeroed memory
        return p;
    }
    // Larger or more aligned: as Bullet's own allocator does it.
    const std::size_t align = alignment > 0 ? static_cast<std::size_t>(alignment) : 1;
    char* real = static_cast<char*>(std::malloc(size + sizeof(void*) + align - 1));
    if (!real) return nullptr;
    auto at = reinterpret_cast<std::uintptr_t>(real) + sizeof(void*);
    char* p = reinterpret_cast<char*>((at + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1));
    wordBefore(p) = reinterpret_cast<std::uintptr_t>(real);
    std::memset(p, 0, size);
    return p;
}

void release(void* p) {
    const std::uintptr_t word = wordBefore(p);
    if (word & 1) {
        pool::release(static_cast<char*>(p) - kHeader, (word >> 1) * BlockPool::kGrain);
        return;
    }
    std::free(reinterpret_cast<void*>(word));
}

}  // namespace

void serveBulletFromPools() {
    if (!pool::enabled()) return;
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(allocate, release); });
}

}  // namespace br
