// Components are allocated from pools by size, so that the components a frame calls lie close together
// in memory instead of between their objects, names and lists: at a hundred thousand objects, a frame
// then streams through them rather than missing the cache on each. Under the sanitizers every component
// comes from the ordinary heap, so that use after destruction is still caught.
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/component.h"

namespace br {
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

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;  // larger components come from the heap
constexpr std::size_t kChunk = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

class Pools {
  public:
    void* take(std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        FreeBlock*& head = free_[classOf(size)];
        if (!head) refill(classOf(size));
        FreeBlock* b = head;
        head = b->next;
        return b;
    }
    void give(void* p, std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto* b = static_cast<FreeBlock*>(p);
        FreeBlock*& head = free_[classOf(size)];
        b->next = head;
        head = b;
    }

  private:
    static std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }
    void refill(std::size_t cls) {
        const std::size_t block = cls * kGrain;
        char* chunk = static_cast<char*>(::operator new(kChunk));
        chunks_.push_back(chunk);
        // Handed out from the chunk's start, in address order.
        FreeBlock* head = nullptr;
        for (std::size_t off = (kChunk / block) * block; off >= block; off -= block) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + off - block);
            b->next = head;
            head = b;
        }
        free_[cls] = head;
    }

    std::mutex mutex_;
    FreeBlock* free_[kLargest / kGrain + 1] = {};
    std::vector<char*> chunks_;  // kept for the process: components come and go with every scene
};

Pools& pools() {
    static Pools* p = new Pools();  // never destroyed: components of static lifetime may outlive it
    return *p;
}

}  // namespace

void* Component::operator new(std::size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    return pools().take(size);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > kLargest) {
        ::operator delete(p);
        return;
    }
    pools().give(p, size);
}

}  // namespace br
