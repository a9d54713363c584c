#include "platform/core/block_pool.h"

#include <sys/mman.h>

#include <mutex>
#include <new>

namespace br {

BlockPool::~BlockPool() {
    // The unsized form: clang declares sized deallocation only with -fsized-deallocation.
    for (const Chunk& c : chunks_) ::operator delete(c.at, std::align_val_t(c.size));
}

void BlockPool::carve(std::size_t cls, std::vector<void*>& out) {
    const std::size_t block = cls * kGrain;
    const std::size_t size = grown_[cls] >= kGrown ? kLargeChunk : kChunk;
    char* chunk = static_cast<char*>(::operator new(size, std::align_val_t(size)));
    if (size == kLargeChunk) madvise(chunk, size, MADV_HUGEPAGE);  // a hint: without, 4 KB pages
    chunks_.push_back({chunk, size});
    grown_[cls] += size;
    for (std::size_t off = (size / block) * block; off >= block; off -= block)
        out.push_back(chunk + off - block);
}

void* BlockPool::take(std::size_t size) {
    std::vector<void*>& stack = free_[classOf(size)];
    if (stack.empty()) carve(classOf(size), stack);
    void* p = stack.back();
    stack.pop_back();
    return p;
}

void BlockPool::give(void* p, std::size_t size) { free_[classOf(size)].push_back(p); }

void BlockPool::takeAll(std::size_t cls, std::vector<void*>& out) {
    std::vector<void*>& stack = free_[cls];
    if (stack.empty()) {
        carve(cls, out);
        return;
    }
    if (out.empty()) {
        out.swap(stack);
        return;
    }
    out.insert(out.end(), stack.begin(), stack.end());
    stack.clear();
}

void BlockPool::giveAll(std::size_t cls, std::vector<void*>& in) {
    std::vector<void*>& stack = free_[cls];
    if (stack.empty())
        stack.swap(in);
    else
        stack.insert(stack.end(), in.begin(), in.end());
    in.clear();
}

namespace pool {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// The chunks, shared by every thread and kept for the process: blocks made on one thread may be freed on
// another, and objects of static lifetime may be freed after main returns.
struct Shared {
    std::mutex mutex;
    BlockPool pool;
};
Shared& shared() {
    static Shared* s = new Shared();  // never destroyed, see above
    return *s;
}

// Each thread takes and gives without a lock, from stacks it fetched from the shared pool; a thread that
// ends gives its stacks back, and from then on (its last destructors) goes to the shared pool directly.
struct Local {
    std::vector<void*> free[BlockPool::kClasses];
    bool closed = false;
    ~Local() {
        Shared& s = shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        for (std::size_t cls = 0; cls < BlockPool::kClasses; ++cls) s.pool.giveAll(cls, free[cls]);
        closed = true;
    }
};
thread_local Local t_local;

}  // namespace

bool enabled() { return kPooled; }

void* acquire(std::size_t size) {
    if (!kPooled || size > BlockPool::kLargest) return ::operator new(size);
    if (size == 0) size = 1;
    const std::size_t cls = BlockPool::classOf(size);
    Local& l = t_local;
    if (l.closed) {
        Shared& s = shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        return s.pool.take(size);
    }
    std::vector<void*>& stack = l.free[cls];
    if (stack.empty()) {
        Shared& s = shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.pool.takeAll(cls, stack);
    }
    void* p = stack.back();
    stack.pop_back();
    return p;
}

void release(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > BlockPool::kLargest) {
        ::operator delete(p);
        return;
    }
    if (size == 0) size = 1;
    Local& l = t_local;
    if (l.closed) {
        Shared& s = shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.pool.give(p, size);
        return;
    }
    l.free[BlockPool::classOf(size)].push_back(p);
}

}  // namespace pool
}  // namespace br
