#pragma once
// The networks' own record of what they did, sent as analytics events beside the game's:
// "adnet.<network>.<format>.<step>" with, for failures, ".<reason>" (e.g.
// "adnet.admob.interstitial.fill", "adnet.velt.rewarded.failed_to_load.NoFill"). The ads funnel report
// reads them. Thread-safe.

#include <string>
#include <string_view>

#include "platform/ads/ad_types.h"

namespace br::adnet {

inline constexpr std::string_view kPrefix = "adnet.";
inline constexpr std::string_view kFirstNetwork = "admob";
inline constexpr std::string_view kSecondNetwork = "velt";

/// The format word used in the events ("rewarded_interstitial").
std::string formatWord(AdFormat format);
/// A failure reason word for an error of the first network ("no_fill", "expired").
std::string reasonWord(const AdError* error);

void record(std::string_view network, std::string_view format, std::string_view step,
            std::string_view reason = {});

}  // namespace br::adnet
