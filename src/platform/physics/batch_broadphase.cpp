#include "platform/physics/batch_broadphase.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/block_pool.h"

namespace br {
namespace {

// A proxy on its way out of removeMany (Bullet's own stages are 0 to STAGECOUNT).
constexpr int kLeaving = -1;

// Proxies a walk over many looks at ahead of the one it is at.
constexpr size_t kAhead = 8;

// Bullet keeps its proxies of each stage in a list linked through them.
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// Nodes come from Bullet's allocator, as Bullet frees them.
btDbvtNode* newNode() { return new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode(); }

// Ten bits of `q` spread to every third bit.
unsigned spread3(unsigned q) {
    q &= 0x3ffu;
    q = (q | (q << 16)) & 0x030000ffu;
    q = (q | (q << 8)) & 0x0300f00fu;
    q = (q | (q << 4)) & 0x030c30c3u;
    q = (q | (q << 2)) & 0x09249249u;
    return q;
}

// A coordinate's place among 1,024 steps between `lo` and `lo + 1023 / scale`; anything not finite at 0.
unsigned quantise(btScalar v, btScalar lo, btScalar scale) {
    btScalar t = (v - lo) * scale;
    if (!(t > 0)) return 0;
    if (t >= 1023) return 1023;
    return static_cast<unsigned>(t);
}

}  // namespace

void BatchBroadphase::beginStatic(size_t count) {
    btDbvt& fixed = m_sets[FIXED_SET];
    hadStatic_ = static_cast<size_t>(fixed.m_leaves);
    // A batch small beside the tree goes in as a subtree beside it, one level below a new root; otherwise
    // the tree is built again over what it had and the batch together.
    besideStatic_ = fixed.m_root && hadStatic_ > 2 * count;
    kept_.clear();
    if (fixed.m_root && !besideStatic_) takeApart(fixed.m_root, [](const btDbvtProxy*) { return true; });
    fixed.m_root = besideStatic_ ? fixed.m_root : nullptr;
}

void BatchBroadphase::addStatic(const StaticEntry& e) {
    auto* proxy =
        new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(e.lo, e.hi, e.object, e.group, e.mask);
    proxy->stage = STAGECOUNT;
    proxy->m_uniqueId = ++m_gid;
    listAppend(proxy, m_stageRoots[STAGECOUNT]);
    e.object->setBroadphaseHandle(proxy);
    kept_.push_back({btDbvtVolume::FromMM(e.lo, e.hi), proxy});
}

void BatchBroadphase::endStatic() {
    btDbvt& fixed = m_sets[FIXED_SET];
    const size_t added = kept_.size() - (besideStatic_ ? 0 : hadStatic_);
    if (kept_.empty()) return;
    btDbvtNode* sub = build(kept_);
    kept_.clear();
    if (besideStatic_) {
        btDbvtNode* root = newNode();
        root->parent = nullptr;
        root->childs[0] = fixed.m_root;
        root->childs[1] = sub;
        fixed.m_root->parent = root;
        sub->parent = root;
        Merge(root->childs[0]->volume, sub->volume, root->volume);
        sub = root;
    }
    fixed.m_root = sub;
    fixed.m_leaves = static_cast<int>(hadStatic_ + added);
}

void BatchBroadphase::removeMany(const std::vector<btBroadphaseProxy*>& proxies, btDispatcher* dispatcher) {
    std::array<size_t, 2> leaving{0, 0};
    for (btBroadphaseProxy* p : proxies)
        ++leaving[static_cast<btDbvtProxy*>(p)->stage == STAGECOUNT ? FIXED_SET : DYNAMIC_SET];
    // A tree that loses most of its leaves, and many, is built again from what stays (or dropped whole
    // when nothing stays); otherwise its leaves leave one by one.
    std::array<bool, 2> whole{};
    for (int s = 0; s < 2; ++s) {
        const size_t n = static_cast<size_t>(m_sets[s].m_leaves);
        whole[s] = leaving[s] > 0 && (leaving[s] == n || (leaving[s] >= kBatch && 2 * leaving[s] >= n));
    }
    for (size_t i = 0; i < proxies.size(); ++i) {
        if (i + kAhead < proxies.size()) br::prefetch(proxies[i + kAhead], sizeof(btDbvtProxy));
        auto* proxy = static_cast<btDbvtProxy*>(proxies[i]);
        const int set = proxy->stage == STAGECOUNT ? FIXED_SET : DYNAMIC_SET;
        if (!whole[set]) m_sets[set].remove(proxy->leaf);
        listRemove(proxy, m_stageRoots[proxy->stage]);
        proxy->stage = kLeaving;
    }
    for (int s = 0; s < 2; ++s) {
        if (!whole[s]) continue;
        btDbvt& tree = m_sets[s];
        kept_.clear();
        // When every leaf leaves, none needs looking at (in the tree's order, each would be a miss).
        if (leaving[s] == static_cast<size_t>(tree.m_leaves))
            takeApart(tree.m_root, [](const btDbvtProxy*) { return false; });
        else
            takeApart(tree.m_root, [](const btDbvtProxy* p) { return p->stage != kLeaving; });
        tree.m_root = build(kept_);
        tree.m_leaves = static_cast<int>(kept_.size());
        tree.m_opath = 0;
        kept_.clear();
    }
    // Their pairs go in one pass over the pair cache, not one pass for each proxy.
    btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
    gone_.clear();
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& pair = pairs[i];
        if (static_cast<btDbvtProxy*>(pair.m_pProxy0)->stage == kLeaving ||
            static_cast<btDbvtProxy*>(pair.m_pProxy1)->stage == kLeaving)
            gone_.emplace_back(pair.m_pProxy0, pair.m_pProxy1);
    }
    for (auto [a, b] : gone_) m_paircache->removeOverlappingPair(a, b, dispatcher);
    gone_.clear();
    for (btBroadphaseProxy* p : proxies) btAlignedFree(p);
    m_needcleanup = true;
}

template <class Keep>
void BatchBroadphase::takeApart(btDbvtNode* root, Keep keep) {
    stack_.clear();
    if (root) stack_.push_back(root);
    while (!stack_.empty()) {
        btDbvtNode* n = stack_.back();
        stack_.pop_back();
        if (n->isinternal()) {
            stack_.push_back(n->childs[1]);
            stack_.push_back(n->childs[0]);
        } else if (auto* proxy = static_cast<btDbvtProxy*>(n->data); keep(proxy)) {
            kept_.push_back({n->volume, proxy});
        }
        btAlignedFree(n);
    }
}

btDbvtNode* BatchBroadphase::build(const std::vector<Leaf>& leaves) {
    if (leaves.empty()) return nullptr;
    // Each leaf's centre on a Morton curve of 1,024 steps a side over the batch's bounds.
    btVector3 lo = leaves.front().volume.Center(), hi = lo;
    for (const Leaf& l : leaves) {
        btVector3 c = l.volume.Center();
        lo.setMin(c);
        hi.setMax(c);
    }
    btVector3 scale;
    for (int a = 0; a < 3; ++a) {
        btScalar extent = hi[a] - lo[a];
        scale[a] = std::isfinite(extent) && extent > 0 ? btScalar(1023) / extent : btScalar(0);
    }
    keys_.resize(leaves.size());
    for (size_t i = 0; i < leaves.size(); ++i) {
        btVector3 c = leaves[i].volume.Center();
        unsigned long long code = spread3(quantise(c.x(), lo.x(), scale.x())) |
                                  spread3(quantise(c.y(), lo.y(), scale.y())) << 1 |
                                  spread3(quantise(c.z(), lo.z(), scale.z())) << 2;
        keys_[i] = code << 32 | i;
    }
    // Sorted by their 30 bits of curve position, ten at a time (stable, so ties keep the batch's order).
    sorted_.resize(keys_.size());
    for (int shift = 32; shift < 62; shift += 10) {
        std::array<size_t, 1025> start{};
        for (unsigned long long k : keys_) ++start[((k >> shift) & 1023) + 1];
        for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
        for (unsigned long long k : keys_) sorted_[start[(k >> shift) & 1023]++] = k;
        keys_.swap(sorted_);
    }
    btDbvtNode* root = buildRange(leaves, 0, keys_.size());
    root->parent = nullptr;
    return root;
}

btDbvtNode* BatchBroadphase::buildRange(const std::vector<Leaf>& leaves, size_t lo, size_t hi) {
    btDbvtNode* n = newNode();
    if (hi - lo == 1) {
        const Leaf& l = leaves[static_cast<size_t>(keys_[lo] & 0xffffffffu)];
        n->volume = l.volume;
        n->childs[1] = nullptr;
        n->data = l.proxy;
        l.proxy->leaf = n;
        return n;
    }
    // Split where the curve positions first differ (the halves are apart in space), or in the middle
    // among equal ones; the depth stays within 30 levels plus the binary depth of a run of equals.
    const unsigned long long first = keys_[lo] >> 32, last = keys_[hi - 1] >> 32;
    size_t mid = lo + (hi - lo) / 2;
    if (first != last) {
        const unsigned long long bit = 1ull << (63 - __builtin_clzll(first ^ last));
        mid = static_cast<size_t>(
            std::partition_point(keys_.begin() + static_cast<std::ptrdiff_t>(lo),
                                 keys_.begin() + static_cast<std::ptrdiff_t>(hi),
                                 [bit](unsigned long long k) { return !((k >> 32) & bit); }) -
            keys_.begin());
    }
    n->childs[0] = buildRange(leaves, lo, mid);
    n->childs[1] = buildRange(leaves, mid, hi);
    n->childs[0]->parent = n;
    n->childs[1]->parent = n;
    Merge(n->childs[0]->volume, n->childs[1]->volume, n->volume);
    return n;
}

}  // namespace br
