/*
 * Reads logs of JSON lines and sums up how ads fared per network and format. runAdsReport feeds
 * each file to addFile, which passes the event name of each usable line to add; add sorts it into
 * run, switch and funnel counts, and print writes the totals. Counts build up across files in one
 * AdsFunnel, so the report covers them together.
 */
#include "ads/ads_funnel.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/ads/ad_funnel_events.h"

namespace br {
namespace {

// Empty pieces are kept and the result has at least one part: "a..b" gives "a", "" and "b", and ""
// gives one empty part. The parts are views into s, so its text must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// The manager's events that mark a move along a waterfall.
struct Switch {
    // Compared whole with the logged name, so it has to match the spelling in admob_events.cpp
    // exactly.
    const char* event;
    const char* description;
};
constexpr Switch kSwitches[] = {
    {"Admob_iAd_NoInventery_H_Ecpm", "interstitial: admob -> velt (failed to open)"},
    {"Admob_rAd_NoInventery_H_Ecpm", "rewarded: admob -> velt (failed to open)"},
    {"Admob_MB_NoInventory_M_Ecpm", "medium banner: medium -> low tier"},
};

// Joins the counts in the map's order, as in "no_fill 3, timeout 1", or gives "-" when there are
// none.
std::string reasons(const std::map<std::string, int>& m) {
    std::string s;
    for (const auto& [reason, n] : m) s += (s.empty() ? "" : ", ") + reason + " " + std::to_string(n);
    return s.empty() ? "-" : s;
}

}  // namespace

void AdsFunnel::add(std::string_view event) {
    if (event == "AdmobInitializing") {
        ++runs_;
        ++adEvents_;
        return;
    }
    for (const Switch& s : kSwitches) {
        if (event == s.event) {
            ++switches_[s.description];
            ++adEvents_;
            return;
        }
    }
    // substr clamps to the length of the event, so one shorter than the prefix just compares
    // unequal and is ignored.
    if (event.substr(0, adnet::kPrefix.size()) != adnet::kPrefix) return;
    auto parts = split(event.substr(adnet::kPrefix.size()), '.');
    // After the prefix come network, format, step and an optional reason:
    // "x.rewarded.failed_to_load.timeout" adds 1 to the load failures of x and rewarded under
    // "timeout". With fewer than three parts nothing is counted.
    if (parts.size() < 3) return;
    ++adEvents_;
    const std::string network(parts[0]);
    // Creates the row on first sight, so a step matched by no branch below still counts as an ad
    // event and leaves a row of zeros.
    FunnelCounts& c = counts_[{network, std::string(parts[1])}];
    const std::string_view step = parts[2];
    const std::string reason = parts.size() > 3 ? std::string(parts[3]) : "unknown";
    if (step == "request") {
        ++c.requests;
    } else if (step == "fill") {
        ++c.fills;
    } else if (step == "failed_to_load") {
        ++c.loadFailures[reason];
    } else if (step == "show") {
        ++c.shows;
    } else if (step == "impression") {
        ++c.impressions;
    } else if (step == "click") {
        ++c.clicks;
    } else if (step == "failed_to_open" || step == "failed_to_show") {
        ++c.showFailures[reason];
        // The second network hands the format back to the first when its show fails.
        if (network == adnet::kSecondNetwork)
            ++switches_[std::string(parts[1]) + ": velt -> admob (show failed)"];
    } else if (step == "reward" || step == "completed") {
        // Both steps count as a completion, but only "completed" also records a switch between
        // networks.
        ++c.completions;
        if (step == "completed") ++switches_[std::string(parts[1]) + ": velt -> admob (shown)"];
    } else if (step == "skipped") {
        ++c.skipped;
    }
}

bool AdsFunnel::addFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // With exceptions turned off, malformed text comes back as a discarded value, so one
        // broken line is counted and the rest of the file is still read.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("event") || !j["event"].is_string()) {
            ++badLines_;
            continue;
        }
        add(j["event"].get<std::string>());
    }
    return true;
}

// Null means that no event was seen for this pair, which differs from a row whose counts are zero.
const FunnelCounts* AdsFunnel::find(std::string_view network, std::string_view format) const {
    auto it = counts_.find({std::string(network), std::string(format)});
    return it == counts_.end() ? nullptr : &it->second;
}

void AdsFunnel::print(std::ostream& out) const {
    char row[512];
    out << "Ads funnel: " << runs_ << (runs_ == 1 ? " run, " : " runs, ") << adEvents_ << " ad events";
    if (badLines_) out << " (" << badLines_ << " unreadable lines skipped)";
    out << "\n\n";
    std::snprintf(row, sizeof row, "%-8s %-24s %8s %6s %6s %6s %6s %6s %9s\n", "network", "format",
                  "requests", "fills", "fill%", "shows", "impr", "clicks", "completed");
    out << row;
    for (const auto& [key, c] : counts_) {
        // fillRate is scaled from a fraction to a percentage, so 0.25 prints as 25.0%. snprintf
        // cuts a row that would overrun the buffer.
        std::snprintf(row, sizeof row, "%-8s %-24s %8d %6d %5.1f%% %6d %6d %6d %9d\n", key.first.c_str(),
                      key.second.c_str(), c.requests, c.fills, 100.0 * c.fillRate(), c.shows, c.impressions,
                      c.clicks, c.completions);
        out << row;
    }
    out << "\nFailures\n";
    for (const auto& [key, c] : counts_) {
        if (c.loadFailures.empty() && c.showFailures.empty() && !c.skipped) continue;
        out << "  " << key.first << " " << key.second << ": load " << reasons(c.loadFailures) << "; show "
            << reasons(c.showFailures);
        if (c.skipped) out << "; skipped " << c.skipped;
        out << "\n";
    }
    out << "\nWaterfall switches\n";
    if (switches_.empty()) out << "  none\n";
    for (const auto& [what, n] : switches_) out << "  " << what << ": " << n << "\n";
}

// The first file that cannot be opened ends the run with 1 and no report, even if earlier files
// were read; unreadable lines inside a file do not.
int runAdsReport(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    AdsFunnel funnel;
    for (const std::string& f : files) {
        std::string error;
        if (!funnel.addFile(f, error)) {
            err << "backroad: --ads-report: " << error << "\n";
            return 1;
        }
    }
    funnel.print(out);
    return 0;
}

}  // namespace br
