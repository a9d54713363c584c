#pragma once
// The ads soak: a scripted player walks the menus, asks for every reward the screens offer, plays
// levels and uses the ad test panel, while the simulated networks of content/ads.json serve ads. It
// closes each full-screen ad once it may and taps a few, so a designer sees what the configured rates
// do to the funnel.

#include <atomic>
#include <cstdint>
#include <iosfwd>

namespace br {

class Runtime;

struct AdsSoakOptions {
    /// Minutes of game time to play.
    double minutes = 30.0;
    /// Frames per second of game time.
    int fps = 30;
    uint32_t seed = 1;
    /// Chance that the player taps a full-screen ad it is shown.
    double clickRate = 0.05;
    /// Set from a signal handler to stop early. Not owned; may be null.
    const std::atomic<bool>* interrupted = nullptr;
};

struct AdsSoakResult {
    uint64_t frames = 0;
    /// Rewarded requests the soak made itself and how many of them paid; paidTwice counts requests
    /// whose reward arrived more than once (always 0 unless something is wrong).
    int rewardRequests = 0;
    int rewardsPaid = 0;
    int paidTwice = 0;
    int overlaysClosed = 0;
    int scenesVisited = 0;
};

/// Plays `runtime` (started with the game's build list and ad manager) as described above.
AdsSoakResult runAdsSoak(Runtime& runtime, const AdsSoakOptions& options);

/// `backroad --ads-soak MINUTES`: the soak, then its funnel and reward check on `out`. Returns the exit
/// status: 0, or 1 when a reward was paid twice.
int runAdsSoakCommand(Runtime& runtime, const AdsSoakOptions& options, std::ostream& out);

}  // namespace br
