/*
 * Plays the game with a scripted player and measures what its ads do. runAdsSoak alternates one
 * runtime tick with one SoakPlayer::step, until the asked time is played or the interrupt flag is
 * set. A step looks first for a full-screen ad, then for the consent button, and only then acts on
 * the current scene or the test panel, each on its own random timer. All chances are drawn from
 * one seeded generator, so adding, dropping or reordering a draw changes the rest of the run.
 * runAdsSoakCommand wraps this with an analytics capture and prints the funnel.
 */
#include "app/ads_soak.h"

#include <map>
#include <ostream>
#include <random>
#include <string>

#include "ads/ads_funnel.h"
#include "ads/ads_handler.h"
#include "ads/show_ad.h"
#include "platform/ads/ad_overlay.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/services/analytics.h"
#include "platform/ui/widgets.h"

namespace br {
namespace {

class SoakPlayer {
  public:
    SoakPlayer(Runtime& rt, const AdsSoakOptions& o) : rt_(rt), options_(o), rng_(o.seed) {
        GameObject* panel = GameObject::create("AdTestPanel");
        // The panel outlives scene changes, which keeps the raw pointer `panel_` usable through
        // the whole run.
        panel->dontDestroyOnLoad();
        panel_ = panel->addComponent<showAD>();
    }

    // While an ad covers the screen nothing else is done, though the timers run on: an action that
    // fell due meanwhile happens soon after the ad closes.
    void step() {
        const double now = rt_.time().unscaledTime;
        if (AdOverlay* overlay = AdOverlay::current()) {
            watch(*overlay, now);
            return;
        }
        // Forgetting the last overlay makes the next one count as new, with its own start time and
        // its own chance of a tap.
        watching_ = Handle<AdOverlay>();
        // A first start asks for consent; the player gives it.
        if (click("consentAccept")) return;
        std::string scene = rt_.scenes().activeScene().name();
        // Compares names, so reloading the same scene is not a new visit. The first scene counts,
        // as `scene_` starts empty.
        if (scene != scene_) {
            scene_ = scene;
            sceneSince_ = now;
            actionsInScene_ = 0;
            ++result.scenesVisited;
        }
        if (now >= nextPanel_) usePanel(now);
        if (now < nextAction_) return;
        // The next action follows in 0.6 to 1.8 s; a draw of 0.5 gives 1.2 s.
        nextAction_ = now + 0.6 + uniform() * 1.2;
        ++actionsInScene_;
        if (scene == "MainMenu") {
            mainMenu();
        } else if (scene == "PlayerSelection") {
            vehicles();
        } else if (scene == "LevelSelection") {
            levels();
        } else if (scene != "Splash" && now - sceneSince_ > 25.0) {
            // A level: drive about, then leave through its menu button.
            if (!click("MenuBtn")) loadScene("MainMenu");
        }
    }

    AdsSoakResult result;
    std::map<int, int> paid;

  private:
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }

    // Answers false for a button that is missing, hidden or refuses the click, which lets callers
    // chain a second choice behind a failed one.
    static bool click(std::string_view name) {
        GameObject* g = findAnyByName(name);
        if (!g || !g->activeInHierarchy()) return false;
        auto* b = g->getComponent<Button>();
        return b && b->click();
    }
    static bool active(std::string_view name) {
        GameObject* g = findAnyByName(name);
        return g && g->activeInHierarchy();
    }
    void loadScene(const char* name) { rt_.scenes().loadScene(name); }

    void watch(AdOverlay& overlay, double now) {
        if (watching_.get() != &overlay) {
            watching_ = &overlay;
            shownAt_ = now;
            // Drawn once per overlay, so clickRate is a chance per ad and not per frame.
            if (uniform() < options_.clickRate) overlay.clickAd();
        }
        // The player closes the ad a moment after it lets them.
        if (now - shownAt_ > 0.5 && uniform() < 0.2 && click("closeAd")) ++result.overlaysClosed;
    }

    // The ad test panel and a rewarded request of the soak's own, every 12 to 20 s.
    void usePanel(double now) {
        nextPanel_ = now + 12.0 + uniform() * 8.0;
        switch (panelTurn_++ % 5) {
            case 0:
                panel_->loadInter();
                break;
            case 1:
                panel_->showInt();
                break;
            case 2:
                panel_->showBanner();
                break;
            case 3:
                if (AdsHandler* ads = findAdsHandler()) {
                    // Each request gets its own number, so a payment can be traced to the request
                    // that caused it.
                    const int id = result.rewardRequests++;
                    ads->ShowRewardedAdsBoth([this, id] {
                        // Testing for exactly 2 counts a request once however often it pays: three
                        // payments for one request add 1 to paidTwice and 3 to rewardsPaid.
                        if (++paid[id] == 2) ++result.paidTwice;
                        ++result.rewardsPaid;
                    });
                }
                break;
            default:
                if (AdsHandler* ads = findAdsHandler()) {
                    ads->Hide_SmallBanner2Event();
                    ads->LoadInterstitialAd();
                }
                break;
        }
    }

    void mainMenu() {
        // At most two videos are asked for before the player moves on; pressing play resets the
        // count for the next visit.
        if (active("watchVideo") && menuVideos_ < 2 && uniform() < 0.6) {
            ++menuVideos_;
            click("watchVideo");
        } else if (!click("CloseReawardPanel")) {
            menuVideos_ = 0;
            click("PlayBtn");
        }
    }

    void vehicles() {
        if (actionsInScene_ > 8) {
            // Back to a vehicle that can be played, then on.
            if (!click("PlayBtn")) click("PrevBtn");
            return;
        }
        // One draw serves both tests, so a failed first choice falls through to the second: 0.1
        // tries to buy, then to try out, then goes on; 0.4 skips the buying; 0.8 goes straight to
        // the next vehicle.
        const double r = uniform();
        if (r < 0.25 && click("buywithWatchVideo")) return;
        if (r < 0.5 && click("WatchVideoForTry")) return;
        click("NextBtn");
    }

    void levels() {
        // step() has already counted this action, so 1 means the first one in the scene: unlocking
        // is attempted at most once per visit.
        if (actionsInScene_ == 1 && uniform() < 0.3 && (click("unlockMode3") || click("unlockMode4"))) return;
        if (active("LevelSelections")) {
            if (GameObject* one = findAnyByPath("LevelSelection/LevelSelections/LevelsPanel/1")) {
                if (auto* b = one->getComponent<Button>()) b->click();
                return;
            }
        }
        click(uniform() < 0.5 ? "playMode1" : "playMode2");
    }

    Runtime& rt_;
    AdsSoakOptions options_;
    std::mt19937 rng_;
    showAD* panel_ = nullptr;
    Handle<AdOverlay> watching_;
    double shownAt_ = 0.0;
    std::string scene_;
    double sceneSince_ = 0.0;
    double nextAction_ = 0.0;
    double nextPanel_ = 15.0;
    int panelTurn_ = 0;
    int actionsInScene_ = 0;
    int menuVideos_ = 0;
};

}  // namespace

AdsSoakResult runAdsSoak(Runtime& runtime, const AdsSoakOptions& options) {
    SoakPlayer player(runtime, options);
    const int fps = options.fps > 0 ? options.fps : 30;
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 30 minutes at 30 fps give
    // 54000, and a product of 17.9999 gives 18.
    const uint64_t frames = static_cast<uint64_t>(options.minutes * 60.0 * fps + 0.5);
    uint64_t n = 0;
    for (; n < frames; ++n) {
        if (options.interrupted && options.interrupted->load()) break;
        runtime.tick(1.0 / fps);
        player.step();
    }
    player.result.frames = n;
    return player.result;
}

int runAdsSoakCommand(Runtime& runtime, const AdsSoakOptions& options, std::ostream& out) {
    // Must exist before the run starts, since the funnel is built from the events it collects.
    AnalyticsCapture capture;
    AdsSoakResult r = runAdsSoak(runtime, options);
    AdsFunnel funnel;
    for (const std::string& e : capture.events()) funnel.add(e);
    out << "Ads soak: " << r.frames << " frames (" << r.frames / static_cast<double>(options.fps) / 60.0
        << " min of game time), " << r.scenesVisited << " scenes, " << r.overlaysClosed << " ads closed\n";
    out << "Soak rewards: " << r.rewardRequests << " requested, " << r.rewardsPaid << " paid, " << r.paidTwice
        << " paid twice\n\n";
    funnel.print(out);
    return r.paidTwice == 0 ? 0 : 1;
}

}  // namespace br
