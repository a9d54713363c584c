#pragma once
// The ad networks of one runtime: which network answers the facades (the simulated one unless a test
// or the game set another), and the bridge that lets ad events posted from worker threads reach the
// runtime's main-thread dispatcher.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/ads/ad_backend.h"

namespace br {

class MainThreadDispatcher;

class AdsPlatform {
  public:
    AdsPlatform();
    ~AdsPlatform();
    AdsPlatform(const AdsPlatform&) = delete;
    AdsPlatform& operator=(const AdsPlatform&) = delete;

    /// The platform of the current runtime (created on first use). Main thread.
    static AdsPlatform& current();

    /// The network behind the facades; a simulated network with its built-in rates until one is set.
    AdBackend& backend();
    /// Replaces the network (before any ad is asked for); returns the new one.
    template <class T>
    T& use(std::unique_ptr<T> network) {
        T& ref = *network;
        setBackend(std::move(network));
        return ref;
    }
    void setBackend(std::unique_ptr<AdBackend> network);
    bool hasBackend() const { return backend_ != nullptr; }

    /// Posts to the dispatcher of the runtime that owns the platform; thread-safe. False (and `fn`
    /// dropped) when no platform lives.
    static bool post(std::function<void()> fn);

    // Second-network listeners: a call bound to a listener is dropped once it was removed.
    uint64_t listenerEpoch(const void* listener) const;
    void removeListener(const void* listener);

  private:
    std::unique_ptr<AdBackend> backend_;
    std::unordered_map<const void*, uint64_t> epochs_;
};

}  // namespace br
