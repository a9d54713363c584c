#include "platform/ads/ads_platform.h"

#include <mutex>

#include "platform/ads/simulated_network.h"
#include "platform/core/runtime.h"

namespace br {
namespace {

// Worker threads cannot reach the runtime safely, so the dispatcher they post to is kept here, under a
// lock that the platform's destructor also takes.
struct Bridge {
    std::mutex mutex;
    MainThreadDispatcher* dispatcher = nullptr;
};
Bridge& bridge() {
    static Bridge* b = new Bridge;  // never destroyed: a worker may post while the process exits
    return *b;
}

}  // namespace

AdsPlatform::AdsPlatform() {
    std::lock_guard lock(bridge().mutex);
    bridge().dispatcher = &Runtime::current().dispatcher();
}

AdsPlatform::~AdsPlatform() {
    // The network's threads end first, so nothing posts into a dispatcher that is going away.
    backend_.reset();
    std::lock_guard lock(bridge().mutex);
    if (Runtime* rt = Runtime::currentOrNull(); !rt || bridge().dispatcher == &rt->dispatcher())
        bridge().dispatcher = nullptr;
}

AdsPlatform& AdsPlatform::current() { return Runtime::current().local<AdsPlatform>(); }

AdBackend& AdsPlatform::backend() {
    if (!backend_) backend_ = std::make_unique<SimulatedAdNetwork>(SimulatedAdsConfig{});
    return *backend_;
}

void AdsPlatform::setBackend(std::unique_ptr<AdBackend> network) { backend_ = std::move(network); }

bool AdsPlatform::post(std::function<void()> fn) {
    std::lock_guard lock(bridge().mutex);
    if (!bridge().dispatcher) return false;
    bridge().dispatcher->post(std::move(fn));
    return true;
}

uint64_t AdsPlatform::listenerEpoch(const void* listener) const {
    auto it = epochs_.find(listener);
    return it == epochs_.end() ? 0 : it->second;
}

void AdsPlatform::removeListener(const void* listener) { ++epochs_[listener]; }

}  // namespace br
