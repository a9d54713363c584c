// The block pools behind scene objects, components and Bullet's objects.
#include "platform/core/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace br {
namespace {

bool aligned16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

TEST(BlockPool, GivesBackTheLastFreedBlockFirstAndKeepsClassesApart) {
    BlockPool pool;
    void* a = pool.take(40);
    void* b = pool.take(40);
    void* small = pool.take(16);
    EXPECT_TRUE(aligned16(a) && aligned16(b) && aligned16(small));
    // 40 bytes round to 48: the next block of the class lies 48 bytes on, in address order.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 48);
    EXPECT_EQ(pool.chunkCount(), 2u);  // one chunk per size class
    pool.give(a, 40);
    pool.give(small, 16);
    EXPECT_EQ(pool.take(33), a);  // same class, reused; the other class's block stays its own
    EXPECT_EQ(pool.take(1), small);
    pool.give(a, 40);
    pool.give(b, 40);
    EXPECT_EQ(pool.take(48), b);
    EXPECT_EQ(pool.take(48), a);
}

TEST(BlockPool, GrowsByChunksWithoutHandingOutABlockTwice) {
    BlockPool pool;
    constexpr std::size_t size = 496;
    const std::size_t perChunk = BlockPool::kChunk / size;
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < 3 * perChunk + 1; ++i) {
        auto* p = static_cast<unsigned char*>(pool.take(size));
        std::memset(p, static_cast<int>(i & 0xff), size);  // ASan: inside the chunk
        blocks.push_back(p);
    }
    EXPECT_EQ(pool.chunkCount(), 4u);
    for (std::size_t i = 0; i < blocks.size(); ++i) ASSERT_EQ(blocks[i][size - 1], i & 0xff) << i;
    EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (unsigned char* p : blocks) pool.give(p, size);
    // Everything given back is taken again before another chunk is made.
    for (std::size_t i = 0; i < blocks.size(); ++i) pool.take(size);
    EXPECT_EQ(pool.chunkCount(), 4u);
}

TEST(BlockPool, AClassThatGrewLargeTakesLargeChunksOfWholeBlocks) {
    BlockPool pool;
    constexpr std::size_t size = 208;
    std::set<unsigned char*> seen;
    // Past kGrown in small chunks, then into two large ones.
    const std::size_t count = (BlockPool::kGrown + BlockPool::kLargeChunk + 1000) / size;
    for (std::size_t i = 0; i < count; ++i) {
        auto* p = static_cast<unsigned char*>(pool.take(size));
        ASSERT_TRUE(aligned16(p));
        ASSERT_TRUE(seen.insert(p).second) << "handed out twice at " << i;
        p[0] = p[size - 1] = 1;  // ASan: the whole block lies inside its chunk
    }
    EXPECT_EQ(pool.chunkCount(), BlockPool::kGrown / BlockPool::kChunk + 2);
}

TEST(BlockPool, HandsWholeClassesBetweenPools) {
    BlockPool shared;
    std::vector<void*> mine;
    shared.takeAll(3, mine);  // none free: a fresh chunk's worth, first in address order on top
    const std::size_t fresh = mine.size();
    EXPECT_EQ(fresh, BlockPool::kChunk / 48);
    EXPECT_LT(mine.back(), mine.front());
    void* top = mine.back();
    shared.giveAll(3, mine);
    EXPECT_TRUE(mine.empty());
    EXPECT_EQ(shared.take(48), top);
    shared.takeAll(3, mine);
    EXPECT_EQ(mine.size(), fresh - 1);
    EXPECT_EQ(shared.chunkCount(), 1u);
}

TEST(BlockPool, BlocksFreedOnAnotherThreadOrAfterItEndedAreReused) {
    // Blocks made here and freed on a thread that then ends go back to the process's pools.
    std::vector<void*> made;
    for (int i = 0; i < 100; ++i) made.push_back(pool::acquire(64));
    std::thread([&] {
        for (void* p : made) pool::release(p, 64);
    }).join();
    std::set<void*> before(made.begin(), made.end());
    std::vector<void*> again;
    std::size_t reused = 0;
    // This thread's own free blocks come first; the ones the other thread gave back come before a new
    // chunk.
    for (int i = 0; i < 5000; ++i) {
        again.push_back(pool::acquire(64));
        reused += before.count(again.back());
    }
    if (pool::enabled()) {
        EXPECT_EQ(reused, made.size());
    }
    for (void* p : again) pool::release(p, 64);
    // Large blocks come from the heap and go back to it.
    void* big = pool::acquire(BlockPool::kLargest + 1);
    std::memset(big, 0, BlockPool::kLargest + 1);
    pool::release(big, BlockPool::kLargest + 1);
}

}  // namespace
}  // namespace br
