#pragma once
// Internal to the physics package: Bullet's tree broadphase, taking a level's static colliders in and out
// as a whole. One at a time, each would walk its tree from the root, and once the tree holds tens of
// thousands of leaves those walks miss the caches at every level: a load or unload grows faster than its
// size. A large batch is built as one tree instead, over its leaves sorted along a space-filling curve
// (neighbours in space are neighbours in the tree), and a batch that takes most of a tree with it has
// what stays built again, or the tree dropped whole when nothing stays.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstddef>
#include <vector>

class btCollisionObject;

namespace br {

class BatchBroadphase final : public btDbvtBroadphase {
  public:
    /// Batches from this many proxies on are built or taken apart whole; smaller ones go one by one.
    static constexpr size_t kBatch = 1024;

    struct StaticEntry {
        btCollisionObject* object;
        int group, mask;
        btVector3 lo, hi;  // the object's bounds, from its shape at its pose
    };

    /// Proxies for static objects not yet in the broadphase, built straight into the tree of objects
    /// that stay put, where Bullet would have moved them after two steps: each entry is handed to
    /// addStatic (which sets the object's handle) between beginStatic and endStatic, so that the caller
    /// visits each object once. New pairs are found by the next step, as for any proxy.
    void beginStatic(size_t count);
    void addStatic(const StaticEntry& e);
    void endStatic();

    /// Takes `proxies` out of the broadphase with every pair they are in, and frees them.
    void removeMany(const std::vector<btBroadphaseProxy*>& proxies, btDispatcher* dispatcher);

  private:
    struct Leaf {
        btDbvtVolume volume;
        btDbvtProxy* proxy;
    };
    // One tree over `leaves`, its nodes newly allocated in the order a walk from the root meets them (so
    // that later walks go through memory in order), each proxy pointed at its new leaf; returns the root.
    btDbvtNode* build(const std::vector<Leaf>& leaves);
    btDbvtNode* buildRange(const std::vector<Leaf>& leaves, size_t lo, size_t hi);
    // Frees every node of the tree under `root`, keeping in `kept` the leaves whose proxy `keep` accepts.
    template <class Keep>
    void takeApart(btDbvtNode* root, Keep keep);

    // Scratch, kept from call to call: a level's worth of allocations each time would also make the
    // allocator tidy up all that the level just freed.
    std::vector<Leaf> kept_;
    size_t hadStatic_ = 0;       // leaves of the fixed tree when beginStatic was called
    bool besideStatic_ = false;  // the batch goes in as a subtree beside the fixed tree
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> gone_;
    std::vector<unsigned long long> keys_;  // curve position << 32 | leaf index
    std::vector<unsigned long long> sorted_;
    std::vector<btDbvtNode*> stack_;
};

}  // namespace br
