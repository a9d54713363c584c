/*
 * Builds dot-separated analytics event names from ad steps and passes them to Analytics, with
 * helpers that turn formats and error codes into single words.
 */
#include "platform/ads/ad_funnel_events.h"

#include "platform/services/analytics.h"

namespace br::adnet {

std::string formatWord(AdFormat format) {
    std::string word = toString(format);
    for (char& c : word)
        if (c == ' ') c = '_';
    return word;
}

// A null error gives "unknown", and a code outside the list keeps its number, so 42 would become
// "code_42".
std::string reasonWord(const AdError* error) {
    if (!error) return "unknown";
    switch (error->code) {
        case ad_error::kNoFill:
            return "no_fill";
        case ad_error::kExpired:
            return "expired";
        case ad_error::kAlreadyShown:
            return "already_shown";
        case ad_error::kNotReady:
            return "not_ready";
        case ad_error::kShowFailed:
            return "show_failed";
        case ad_error::kInternal:
            return "internal";
        default:
            return "code_" + std::to_string(error->code);
    }
}

void record(std::string_view network, std::string_view format, std::string_view step,
            std::string_view reason) {
    std::string name(kPrefix);
    name.append(network).append(".").append(format).append(".").append(step);
    // An empty reason adds no dot, so a step without one ends the name cleanly.
    if (!reason.empty()) name.append(".").append(reason);
    Analytics::logEvent(name);
}

}  // namespace br::adnet
