#pragma once
// An ad manager for tests: records every call of the AdsHandler interface by name, answers readiness
// from flags the test sets, and pays rewards at once (or keeps them for the test to pay).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ads_handler.h"

namespace br::test {

class RecordingAds : public AdsHandler {
  public:
    /// Names of the calls in order; ShowMediumBanner records its position, e.g. "ShowMediumBanner(4)".
    std::vector<std::string> calls;

    bool interstitialReady = false;
    bool smallFirstBannerReady = false;
    bool secondBannerReady = false;
    bool mediumBannerReady = false;
    // Rewarded ads are ready unless a test says not: video buttons only ask for a ready one.
    bool rewardedReady = true;
    bool rewardedInterstitialReady = true;
    /// True: a rewarded show calls its reward callback at once; false: it is kept in `pendingReward`.
    bool rewardAtOnce = true;
    RewardUserDelegate pendingReward;

    int count(std::string_view name) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }

    bool IsInterstitialAdReady() override { return note("IsInterstitialAdReady", interstitialReady); }
    void ShowInterstitialAd() override { note("ShowInterstitialAd"); }
    void LoadInterstitialAd() override { note("LoadInterstitialAd"); }
    bool IsSmallFirstBannerReady() override { return note("IsSmallFirstBannerReady", smallFirstBannerReady); }
    void Load_SmallBanner1() override { note("Load_SmallBanner1"); }
    void Show_SmallBanner1() override { note("Show_SmallBanner1"); }
    void Hide_SmallBanner1Event() override { note("Hide_SmallBanner1Event"); }
    bool IsSecondBannerReady() override { return note("IsSecondBannerReady", secondBannerReady); }
    void Load_SmallBanner2() override { note("Load_SmallBanner2"); }
    void Show_SmallBanner2() override { note("Show_SmallBanner2"); }
    void Hide_SmallBanner2Event() override { note("Hide_SmallBanner2Event"); }
    bool IsMediumBannerReady() override { return note("IsMediumBannerReady", mediumBannerReady); }
    void LoadMediumBanner() override { note("LoadMediumBanner"); }
    void ShowMediumBanner(AdPosition pos) override {
        note("ShowMediumBanner(" + std::to_string(static_cast<int>(pos)) + ")");
    }
    void HideMediumBannerEvent() override { note("HideMediumBannerEvent"); }
    bool IsRewardedAdReady() override { return note("IsRewardedAdReady", rewardedReady); }
    void LoadRewardedVideo() override { note("LoadRewardedVideo"); }
    void ShowRewardedVideo(RewardUserDelegate _delegate) override {
        note("ShowRewardedVideo");
        reward(std::move(_delegate));
    }
    void LoadRewardedInterstitial() override { note("LoadRewardedInterstitial"); }
    void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) override {
        note("ShowRewardedInterstitialAd");
        reward(std::move(_delegate));
    }
    bool IsRewardedInterstitialAdReady() override {
        return note("IsRewardedInterstitialAdReady", rewardedInterstitialReady);
    }

  private:
    bool note(std::string name, bool answer = false) {
        calls.push_back(std::move(name));
        return answer;
    }
    void reward(RewardUserDelegate d) {
        if (rewardAtOnce) {
            if (d) d();
        } else {
            pendingReward = std::move(d);
        }
    }
};

}  // namespace br::test
