// Bullet's allocations served from the block pools.
#include "platform/physics/bullet_memory.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace br {
namespace {

TEST(BulletMemory, BlocksFromEitherAllocatorAreFreedTheWayTheyWereMade) {
    // Made by Bullet's own allocator, before any world pointed it at the pools.
    auto* early = new btBoxShape(btVector3(1.0f, 2.0f, 3.0f));
    void* earlyLarge = btAlignedAlloc(4096, 16);
    serveBulletFromPools();
    serveBulletFromPools();  // a second world changes nothing
    auto* late = new btBoxShape(btVector3(1.0f, 2.0f, 3.0f));
    void* lateLarge = btAlignedAlloc(4096, 64);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(late) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lateLarge) % 64, 0u);
    EXPECT_FLOAT_EQ(late->getHalfExtentsWithMargin().z(), early->getHalfExtentsWithMargin().z());
    delete early;
    btAlignedFree(earlyLarge);
    delete late;
    btAlignedFree(lateLarge);
}

TEST(BulletMemory, BlocksComeZeroedAsFromBulletsOwnAllocator) {
    serveBulletFromPools();
    for (std::size_t size : {24u, 200u, 490u, 2000u}) {
        auto* p = static_cast<unsigned char*>(btAlignedAlloc(size, 16));
        std::memset(p, 0xab, size);
        btAlignedFree(p);
        auto* q = static_cast<unsigned char*>(btAlignedAlloc(size, 16));
        for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(q[i], 0) << size << " at " << i;
        btAlignedFree(q);
    }
}

}  // namespace
}  // namespace br
