/*
 * Turns ad formats, ad events and network errors into short English text.
 */
#include "platform/ads/ad_types.h"

namespace br {

const char* toString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded interstitial";
        case AdFormat::AppOpen:
            return "app open";
        case AdFormat::Banner:
            return "banner";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
    // default, so a compiler can warn when a new format lacks its case.
    return "unknown";
}

const char* toString(AdEvent event) {
    switch (event) {
        case AdEvent::Loaded:
            return "loaded";
        case AdEvent::FailedToLoad:
            return "failed to load";
        case AdEvent::Paid:
            return "paid";
        case AdEvent::Impression:
            return "impression";
        case AdEvent::Clicked:
            return "clicked";
        case AdEvent::Opened:
            return "opened";
        case AdEvent::Closed:
            return "closed";
        case AdEvent::FailedToOpen:
            return "failed to open";
    }
    return "unknown";
}

// Code 3 with the message "no fill" gives "code 3: no fill"; an empty message still leaves "code
// 3: ".
std::string AdError::text() const { return "code " + std::to_string(code) + ": " + message; }

}  // namespace br
