#pragma once
// The second ad network: started with a game identifier, a test mode and a listener; placements load
// with or without a listener and show with one. Listener calls arrive on the main thread.
//
// Listeners are not owned: an object that goes away before the network answers must call
// VeltAds::removeListener first (the game's ad manager does in its destroy hook).

#include <string>

namespace br {

enum class VeltInitializationError { Internal, InvalidArgument, AdBlockerDetected };
enum class VeltLoadError { NotInitialized, Internal, InvalidArgument, NoFill, Timeout };
enum class VeltShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    Internal
};
/// How a show ended: 0 skipped, 1 completed (watched to the end), 2 undetermined.
enum class VeltShowCompletionState { Skipped = 0, Completed = 1, Undetermined = 2 };

/// The error's name, as logged ("NoFill").
const char* toString(VeltInitializationError e);
const char* toString(VeltLoadError e);
const char* toString(VeltShowError e);

class VeltInitializationListener {
  public:
    virtual ~VeltInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(VeltInitializationError error, const std::string& message) = 0;
};

class VeltLoadListener {
  public:
    virtual ~VeltLoadListener() = default;
    virtual void OnVeltAdsAdLoaded(const std::string& adUnitId) = 0;
    virtual void OnVeltAdsFailedToLoad(const std::string& adUnitId, VeltLoadError error,
                                       const std::string& message) = 0;
};

class VeltShowListener {
  public:
    virtual ~VeltShowListener() = default;
    virtual void OnVeltAdsShowFailure(const std::string& adUnitId, VeltShowError error,
                                      const std::string& message) = 0;
    virtual void OnVeltAdsShowStart(const std::string& adUnitId) = 0;
    virtual void OnVeltAdsShowClick(const std::string& adUnitId) = 0;
    virtual void OnVeltAdsShowComplete(const std::string& adUnitId, VeltShowCompletionState state) = 0;
};

class VeltAds {
  public:
    /// Starts the network; `listener` (may be null) later hears complete or failed.
    static void initialize(const std::string& gameId, bool testMode, VeltInitializationListener* listener);
    /// Loads a placement; with a listener, it hears loaded or failed to load.
    static void load(const std::string& placementId, VeltLoadListener* listener = nullptr);
    /// Shows a loaded placement; `listener` hears start, click, failure and completion.
    static void show(const std::string& placementId, VeltShowListener* listener);
    static bool isInitialized();
    /// Drops every pending call to the object at `listener` (any of its listener interfaces).
    static void removeListener(const void* listener);
};

}  // namespace br
