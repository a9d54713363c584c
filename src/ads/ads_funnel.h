#pragma once
// The ads funnel: what the analytics log of one or more runs says about each format on each network
// (requests, fills, shows, impressions, clicks, failures by reason, rewarded completions) and how often
// the waterfalls switched networks or tiers.

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace br {

struct FunnelCounts {
    int requests = 0;
    int fills = 0;
    int shows = 0;
    int impressions = 0;
    int clicks = 0;
    /// Earned rewards (first network) or shows watched to the end (second network).
    int completions = 0;
    int skipped = 0;
    std::map<std::string, int> loadFailures;
    std::map<std::string, int> showFailures;
    double fillRate() const { return requests ? static_cast<double>(fills) / requests : 0.0; }
};

class AdsFunnel {
  public:
    /// Counts one analytics event; events that are not about ads are ignored.
    void add(std::string_view event);
    /// Reads a JSON-lines analytics file; false with `error` set when it cannot be read. Lines that are
    /// not analytics events are counted in badLines() and skipped.
    bool addFile(const std::string& path, std::string& error);

    /// Keyed by (network, format).
    const std::map<std::pair<std::string, std::string>, FunnelCounts>& counts() const { return counts_; }
    const FunnelCounts* find(std::string_view network, std::string_view format) const;
    /// Waterfall switches by description ("interstitial: admob -> velt").
    const std::map<std::string, int>& switches() const { return switches_; }
    int runs() const { return runs_; }
    int adEvents() const { return adEvents_; }
    int badLines() const { return badLines_; }

    /// The report as a table, one row per format and network.
    void print(std::ostream& out) const;

  private:
    std::map<std::pair<std::string, std::string>, FunnelCounts> counts_;
    std::map<std::string, int> switches_;
    int runs_ = 0;
    int adEvents_ = 0;
    int badLines_ = 0;
};

/// `backroad --ads-report FILE...`: prints the funnel of the files to `out`; returns the exit status
/// (1 when a file cannot be read, with the reason on `err`).
int runAdsReport(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace br
