/*
 * Forwards initialize, load and show to the current backend and turns its answers into calls on
 * the caller's listener. The helper bound guards each listener call so that it is dropped after
 * removeListener. Funnel steps of loads and shows are recorded outside that guard, so they are
 * kept even without a listener, and each is recorded before the listener hears of it.
 * Initialization leaves no funnel step.
 */
#include "platform/ads/velt_ads.h"

#include "platform/ads/ad_funnel_events.h"
#include "platform/ads/ads_platform.h"
#include "platform/core/runtime.h"

namespace br {

const char* toString(VeltInitializationError e) {
    switch (e) {
        case VeltInitializationError::Internal:
            return "Internal";
        case VeltInitializationError::InvalidArgument:
            return "InvalidArgument";
        case VeltInitializationError::AdBlockerDetected:
            return "AdBlockerDetected";
    }
    return "Unknown";
}

// The name is also the reason recorded with failed_to_load, so changing a string changes the
// funnel data. A value without a case gives "Unknown".
const char* toString(VeltLoadError e) {
    switch (e) {
        case VeltLoadError::NotInitialized:
            return "NotInitialized";
        case VeltLoadError::Internal:
            return "Internal";
        case VeltLoadError::InvalidArgument:
            return "InvalidArgument";
        case VeltLoadError::NoFill:
            return "NoFill";
        case VeltLoadError::Timeout:
            return "Timeout";
    }
    return "Unknown";
}

const char* toString(VeltShowError e) {
    switch (e) {
        case VeltShowError::NotInitialized:
            return "NotInitialized";
        case VeltShowError::NotReady:
            return "NotReady";
        case VeltShowError::VideoPlayerError:
            return "VideoPlayerError";
        case VeltShowError::InvalidArgument:
            return "InvalidArgument";
        case VeltShowError::NoConnection:
            return "NoConnection";
        case VeltShowError::AlreadyShowing:
            return "AlreadyShowing";
        case VeltShowError::Internal:
            return "Internal";
    }
    return "Unknown";
}

namespace {

// A call to a listener that is dropped once the listener was removed.
template <class L, class F>
auto bound(L* listener, F&& call) {
    AdsPlatform& p = AdsPlatform::current();
    // The epoch is read when the request is made and compared again at each call, so a removed
    // listener is not dereferenced. Using the same listener in a later request works, because that
    // request reads the new epoch.
    uint64_t epoch = p.listenerEpoch(listener);
    return [listener, epoch, call = std::forward<F>(call)](auto&&... args) {
        // A null listener gives a callable that does nothing, so the callers need no check of
        // their own.
        if (!listener || AdsPlatform::current().listenerEpoch(listener) != epoch) return;
        call(listener, std::forward<decltype(args)>(args)...);
    };
}

// Placement identifiers name the second network's formats in funnel events; dots would split them.
std::string placementWord(std::string id) {
    // This changes a copy: "level.end" is recorded as "level_end", while listeners still get the
    // identifier as it was passed.
    for (char& c : id)
        if (c == '.') c = '_';
    return id;
}

void record(const std::string& placement, std::string_view step, std::string_view reason = {}) {
    adnet::record(adnet::kSecondNetwork, placementWord(placement), step, reason);
}

}  // namespace

void VeltAds::initialize(const std::string& gameId, bool testMode, VeltInitializationListener* listener) {
    auto cb = bound(listener, [](VeltInitializationListener* l, std::optional<VeltInitializationError> error,
                                 const std::string& message) {
        if (error) {
            l->OnInitializationFailed(*error, message);
        } else {
            l->OnInitializationComplete();
        }
    });
    AdsPlatform::current().backend().veltInitialize(gameId, testMode, cb);
}

void VeltAds::load(const std::string& placementId, VeltLoadListener* listener) {
    auto cb = bound(listener, [placementId](VeltLoadListener* l, std::optional<VeltLoadError> error,
                                            const std::string& message) {
        if (error) {
            l->OnVeltAdsFailedToLoad(placementId, *error, message);
        } else {
            l->OnVeltAdsAdLoaded(placementId);
        }
    });
    // Recorded before the backend is called, so the request comes first even if the backend
    // answers at once.
    record(placementId, "request");
    AdsPlatform::current().backend().veltLoad(
        placementId, [placementId, cb](std::optional<VeltLoadError> error, const std::string& message) {
            // Recorded ahead of the listener call, so a listener that loads again from its
            // callback has the new request recorded after this result.
            record(placementId, error ? "failed_to_load" : "fill", error ? toString(*error) : "");
            cb(error, message);
        });
}

void VeltAds::show(const std::string& placementId, VeltShowListener* listener) {
    VeltShowSink sink;
    // Each sink entry is built in two layers: first the guarded listener call, then a wrapper that
    // records the step and calls it. The wrapper moves the old entry into its capture f before
    // replacing it, so f is the listener call and not the wrapper itself. All four entries are set
    // even for a null listener.
    sink.start = bound(listener, [placementId](VeltShowListener* l) { l->OnVeltAdsShowStart(placementId); });
    sink.click = bound(listener, [placementId](VeltShowListener* l) { l->OnVeltAdsShowClick(placementId); });
    sink.failure = bound(listener, [placementId](VeltShowListener* l, VeltShowError e, const std::string& m) {
        l->OnVeltAdsShowFailure(placementId, e, m);
    });
    sink.complete = bound(listener, [placementId](VeltShowListener* l, VeltShowCompletionState s) {
        l->OnVeltAdsShowComplete(placementId, s);
    });
    // The funnel hears of every outcome, listener or not.
    sink.start = [placementId, f = std::move(sink.start)] {
        record(placementId, "impression");
        f();
    };
    sink.click = [placementId, f = std::move(sink.click)] {
        record(placementId, "click");
        f();
    };
    sink.failure = [placementId, f = std::move(sink.failure)](VeltShowError e, const std::string& m) {
        record(placementId, "failed_to_show", toString(e));
        f(e, m);
    };
    sink.complete = [placementId, f = std::move(sink.complete)](VeltShowCompletionState state) {
        record(placementId, state == VeltShowCompletionState::Completed ? "completed"
                            : state == VeltShowCompletionState::Skipped ? "skipped"
                                                                        : "undetermined");
        f(state);
    };
    // This comes first because a backend may refuse within the call; the steps then read show,
    // failed_to_show.
    record(placementId, "show");
    AdsPlatform::current().backend().veltShow(placementId, std::move(sink));
}

bool VeltAds::isInitialized() { return AdsPlatform::current().backend().veltInitialized(); }

void VeltAds::removeListener(const void* listener) {
    // The pointer must hold the same address that the request was given. This matters for a class
    // with several listener bases, as each base may sit at its own address. Once the runtime has
    // ended, the call does nothing.
    if (Runtime::currentOrNull()) AdsPlatform::current().removeListener(listener);
}

}  // namespace br
