/*
 * Turns ads.json into an AdsContent record held by the current runtime. loadAdsContent passes
 * parseAds to readContent, which runs it on the root node and then refuses members it did not ask
 * for, so a new setting must be read here before it can appear in the JSON. parseAds goes section
 * by section, using parseIds for the identifier records and parseRates for the simulated formats.
 * Optional figures keep the values their structs start with, while a missing required member
 * throws ContentError.
 */
#include "scenes/ads_content.h"

#include <cmath>

#include "platform/core/runtime.h"
#include "scenes/game_content.h"

namespace br {
namespace {

// An absent key gives def without a range check, yet has() still records it as asked for. A
// present value must lie in lo to hi: a fill of 250 fails with "expected a number from 0 to 1,
// found 250".
double numberIn(const ContentNode& n, const char* key, double lo, double hi, double def) {
    // getNumberIn names the value it found, not only its type.
    return n.has(key) ? n.getNumberIn(key, lo, hi) : def;
}

TarnADMobID parseIds(const ContentNode& n) {
    TarnADMobID r;
    r.VeltId = n.getString("VeltId");
    r.Velt_Interstitial_ID = n.getString("Velt_Interstitial_ID");
    r.Velt_RewardedVideo = n.getString("Velt_RewardedVideo");
    r.AdmobAPPID = n.getString("AdmobAPPID");
    r.Intersitial = n.getString("Intersitial");
    r.SmallBanner_1_Medium_Ecpm = n.getString("SmallBanner_1_Medium_Ecpm");
    r.Small_banners_1_Low_Ecpm = n.getString("Small_banners_1_Low_Ecpm");
    r.SmallBanner_2_Medium_Ecpm = n.getString("SmallBanner_2_Medium_Ecpm");
    r.Small_banners_2_Low_Ecpm = n.getString("Small_banners_2_Low_Ecpm");
    r.MediumBanner_Medium_Ecpm = n.getString("MediumBanner_Medium_Ecpm");
    r.MediumBanner_Low_Ecpm = n.getString("MediumBanner_Low_Ecpm");
    r.RewardedVideo = n.getString("RewardedVideo");
    r.RewardedInt = n.getString("RewardedInt");
    return r;
}

// Takes r by value, already holding the format's defaults, and overwrites just the figures that
// the JSON gives.
SimulatedFormatRates parseRates(const ContentNode& n, SimulatedFormatRates r) {
    r.fill = numberIn(n, "fill", 0.0, 1.0, r.fill);
    if (n.has("latencySeconds")) {
        ContentNode l = n.at("latencySeconds");
        if (l.size() != 2) l.fail("two numbers: the shortest and the longest latency");
        r.latencyMin = l.at(size_t{0}).getNumber();
        r.latencyMax = l.at(size_t{1}).getNumber();
        // The pair is checked as a whole because its order matters too: [2, 1] is within 0 to 120
        // but fails, ending in "found 2.0 and 1.0".
        if (!(r.latencyMin >= 0.0 && r.latencyMin <= r.latencyMax && r.latencyMax <= 120.0))
            l.fail("0 <= shortest <= longest <= 120 seconds",
                   nlohmann::json(r.latencyMin).dump() + " and " + nlohmann::json(r.latencyMax).dump());
    }
    r.showFailure = numberIn(n, "showFailure", 0.0, 1.0, r.showFailure);
    r.expirySeconds = numberIn(n, "expirySeconds", 1.0, 7.0 * 24 * 3600, r.expirySeconds);
    r.rewardSeconds = numberIn(n, "rewardSeconds", 0.0, 120.0, r.rewardSeconds);
    r.closeAfterSeconds = numberIn(n, "closeAfterSeconds", 0.0, 120.0, r.closeAfterSeconds);
    // The cast drops any fraction, so 1500.7 becomes 1500.
    r.valueMicros =
        static_cast<int64_t>(numberIn(n, "valueMicros", 0.0, 1e9, static_cast<double>(r.valueMicros)));
    return r;
}

}  // namespace

AdsContent parseAds(const ContentNode& root, const std::string&) {
    AdsContent c;
    ContentNode m = root.at("manager");
    c.EnableTestModeAds = m.getBool("EnableTestModeAds");
    c.DisableDebugLogs = m.getBool("DisableDebugLogs");
    // The range is checked before the cast, so 7 or -1 throws instead of becoming an AdPosition.
    c.banner1 = static_cast<AdPosition>(m.getIntIn("banner1", 0, 6));
    c.banner2 = static_cast<AdPosition>(m.getIntIn("banner2", 0, 6));
    ContentNode ids = root.at("ids");
    c.production = parseIds(ids.at("production"));
    c.secondPlatform = parseIds(ids.at("secondPlatform"));
    c.test = parseIds(ids.at("test"));

    SimulatedAdsConfig& s = c.simulated;
    ContentNode sim = root.at("simulated");
    s.seed = static_cast<uint32_t>(sim.getIntIn("seed", 0, 1 << 30));
    s.initSeconds = numberIn(sim, "initSeconds", 0.0, 60.0, s.initSeconds);
    ContentNode adapters = sim.at("adapters");
    // The file's list replaces the adapters the config starts with; without this the new ones
    // would be added after them.
    s.adapters.clear();
    for (size_t i = 0; i < adapters.size(); ++i) {
        ContentNode a = adapters.at(i);
        s.adapters.push_back(
            {a.getString("name"),
             {a.getBool("ready") ? AdapterState::Ready : AdapterState::NotReady, "simulated"}});
    }
    ContentNode formats = sim.at("formats");
    s.interstitial = parseRates(formats.at("interstitial"), s.interstitial);
    s.rewarded = parseRates(formats.at("rewarded"), s.rewarded);
    s.rewardedInterstitial = parseRates(formats.at("rewardedInterstitial"), s.rewardedInterstitial);
    s.appOpen = parseRates(formats.at("appOpen"), s.appOpen);
    s.banner = parseRates(formats.at("banner"), s.banner);
    ContentNode second = sim.at("second");
    s.veltInitSeconds = numberIn(second, "initSeconds", 0.0, 60.0, s.veltInitSeconds);
    s.veltInitFails = second.getBool("initFails", false);
    s.veltInterstitial = parseRates(second.at("interstitial"), s.veltInterstitial);
    s.veltRewarded = parseRates(second.at("rewarded"), s.veltRewarded);
    for (const TarnADMobID* r : {&c.production, &c.secondPlatform, &c.test})
        s.veltRewardedPlacements.push_back(r->Velt_RewardedVideo);
    s.consentRequired = sim.getBool("consentRequired", false);
    // Runs after the parseRates calls, so no rate from the file is assigned on top of its work.
    if (sim.getBool("fillEveryRequest", false)) s.fillEveryRequest();

    if (root.has("appOpen")) c.appOpenUnit = root.at("appOpen").getString("unit");

    if (root.has("soak")) {
        ContentNode soak = root.at("soak");
        c.soakClickRate = numberIn(soak, "clickRate", 0.0, 1.0, c.soakClickRate);
    }
    return c;
}

void loadAdsContent(const std::string& dir) {
    const std::string file = dir + "/ads.json";
    // If reading throws, the assignment does not happen and the runtime keeps the AdsContent it
    // had.
    Runtime::current().local<AdsContent>() =
        readContent(file, [&](const ContentNode& root) { return parseAds(root, file); });
}

const AdsContent& adsContent() {
    // The result is dropped: the call is here so that the content is loaded before the record is
    // fetched.
    gameContent();
    return Runtime::current().local<AdsContent>();
}

}  // namespace br
