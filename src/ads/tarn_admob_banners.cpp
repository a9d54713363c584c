// The three banner slots of the ad manager, each a two-step waterfall: medium tier, then low tier.
#include "ads/logging.h"
#include "ads/tarn_admob_ads_manager.h"

#include "platform/ads/ad_overlay.h"
#include "platform/core/log.h"

namespace br {
namespace {

using Manager = TarnAdmobAdsManager;

// A new view replaces the tier's old one, which is destroyed so it no longer draws or reports.
std::shared_ptr<BannerView> replaceView(std::shared_ptr<BannerView>& slot, const std::string& unit,
                                        AdSize size, AdPosition position, const char* name) {
    // The old view is destroyed before the new one is created. On the first load the slot is empty
    // and there is nothing to destroy. The slot refers to the manager's member and the returned
    // copy shares the same view, so handlers attached by the caller land on the view that the Show
    // methods use later.
    if (slot) slot->destroy();
    slot = BannerView::create(unit, size, position, name);
    return slot;
}

// The handlers pass in the result of locking a weak pointer, which is null once the view is gone;
// the line then ends with an empty response.
std::string loadedLine(const std::shared_ptr<BannerView>& view) {
    return "Banner view loaded an ad with response : " + (view ? view->responseInfo() : std::string());
}

std::string failedLine(const AdError* error) {
    return "Banner view failed to load an ad with error : " + (error ? error->text() : std::string());
}

// Requests an ad but keeps the banner off the screen until a Show method makes it visible. The
// callers attach the handlers first, so a result that is reported early still finds them.
void loadHidden(const std::shared_ptr<BannerView>& view) {
    view->load(AdRequest{});
    view->hide();
}

}  // namespace

// ---- First small banner ----

bool TarnAdmobAdsManager::IsSmallFirstBannerReady() { return isSmallBannerLoadedFirst(); }

// Requests one tier of the first banner, picked by the two tier flags, and doubles as the listener
// that moves the waterfall on. With medium = true it requests the medium unit; if that fails, the
// handler sets medium = false and low = true and raises the event, and this method runs again and
// takes the low branch.
void TarnAdmobAdsManager::Load_SmallBanner1() {
    // A loaded or loading banner is left alone, because replaceView would destroy the view that
    // holds or awaits the ad. After a failure the status is NoInventory, so a new call passes.
    if (IsSmallFirstBannerReady() || smallBannerStatus() == AdsLoadingStatus::Loading) return;
    if (!online()) return;
    std::shared_ptr<BannerView> view;
    if (FirstBanner_Medium_Ecpm()) {
        view = replaceView(SmallBanner_L_Medium_Ecpm, ADMOB_ID.SmallBanner_1_Medium_Ecpm, AdSize::banner(),
                           banner1, "SmallBanner_L_Medium_Ecpm");
        // Subscribed before the request goes out, so that a medium failure finds this method
        // listening. The medium loaded handler takes it off again, as no fallback is needed then.
        First_Small_Banner_Low_Ecpm().add(this, &Manager::Load_SmallBanner1);
        Logging::Log("FirstSmallBanner_M_Ecpm");
        attachFirstBannerHandlers(view, true);
    } else if (FirstBanner_Low_Ecpm()) {
        view = replaceView(SmallBanner_L_Low_ECPM, ADMOB_ID.Small_banners_1_Low_Ecpm, AdSize::banner(),
                           banner1, "SmallBanner_L_Low_ECPM");
        Logging::Log("FirstSmallBanner_L_Ecpm");
        attachFirstBannerHandlers(view, false);
    } else {
        return;
    }
    loadHidden(view);
}

// Ties the view's reports to the state of the first banner: status, loaded flag and tier flags.
// Each handler logs at once, then gives the state change to post, whose callback receives the
// manager.
void TarnAdmobAdsManager::attachFirstBannerHandlers(const std::shared_ptr<BannerView>& view, bool medium) {
    auto post = poster();
    // The handlers are stored inside the view, so capturing a shared_ptr to it would make the view
    // own itself and never be freed. The weak pointer avoids that cycle.
    std::weak_ptr<BannerView> weak = view;
    if (medium) {
        view->events.loaded = [post, weak] {
            Logging::Log(loadedLine(weak.lock()));
            post([](Manager& m) {
                // A late report from the medium view is dropped if the flags have moved to the low
                // tier meanwhile; otherwise it would mark the banner loaded and switch the flags
                // back.
                if (!FirstBanner_Medium_Ecpm()) return;
                smallBannerStatus() = AdsLoadingStatus::Loaded;
                First_Small_Banner_Low_Ecpm().remove(&m, &Manager::Load_SmallBanner1);
                Logging::Log("FirstSmallBanner_M_Loaded_Ecpm");
                isSmallBannerLoadedFirst() = true;
                FirstBanner_Medium_Ecpm() = true;
                FirstBanner_Low_Ecpm() = false;
            });
        };
        view->events.failedToLoad = [post](const AdError* error) {
            Log::error(failedLine(error));
            post([](Manager&) {
                if (!FirstBanner_Medium_Ecpm()) return;
                smallBannerStatus() = AdsLoadingStatus::NoInventory;
                Logging::Log("FirstSmallBanner_M_Fail_Ecpm");
                // The loaded flag, the status and both tier flags must have their new values
                // before the event is raised below, since Load_SmallBanner1 reads them to decide
                // whether to request an ad and from which unit.
                isSmallBannerLoadedFirst() = false;
                FirstBanner_Medium_Ecpm() = false;
                FirstBanner_Low_Ecpm() = true;
                First_Small_Banner_Low_Ecpm().raise();
            });
        };
    } else {
        view->events.loaded = [post, weak] {
            Logging::Log(loadedLine(weak.lock()));
            post([](Manager&) {
                if (!FirstBanner_Low_Ecpm()) return;
                smallBannerStatus() = AdsLoadingStatus::Loaded;
                isSmallBannerLoadedFirst() = true;
                FirstBanner_Medium_Ecpm() = false;
                FirstBanner_Low_Ecpm() = true;
                Logging::Log("FirstSmallBanner_l_Loaded_Ecpm");
            });
        };
        view->events.failedToLoad = [post](const AdError* error) {
            Logging::Log(failedLine(error));
            post([](Manager&) {
                // The low tier is the last step, so no event is raised and the tier flags stay as
                // they are. A later call of Load_SmallBanner1 can ask again, since the status is
                // no longer Loading.
                smallBannerStatus() = AdsLoadingStatus::NoInventory;
                Logging::Log("FirstSmallBanner_l_Fail_Ecpm");
                isSmallBannerLoadedFirst() = false;
            });
        };
    }
}

// Shows the view of the tier the flags point to; the loaded flag is not consulted. Both views are
// hidden first, so one left over from the other tier does not stay on screen. That happens even
// when the initialization check then ends the call.
void TarnAdmobAdsManager::Show_SmallBanner1() {
    Hide_SmallBanner1Event();
    try {
        if (!isAdmobInitialized_) return;
        if (FirstBanner_Medium_Ecpm()) {
            if (SmallBanner_L_Medium_Ecpm) {
                Logging::Log("Tarn >> FirstBanner_Medium_Ecpm_Show");
                SmallBanner_L_Medium_Ecpm->hide();
                SmallBanner_L_Medium_Ecpm->show();
                SmallBanner_L_Medium_Ecpm->setPosition(banner1);
            }
        } else if (FirstBanner_Low_Ecpm()) {
            if (SmallBanner_L_Low_ECPM) {
                SmallBanner_L_Low_ECPM->hide();
                Logging::Log("Tarn >> SmallBanner_First_ECPM_Show");
                SmallBanner_L_Low_ECPM->show();
                SmallBanner_L_Low_ECPM->setPosition(banner1);
            }
        } else {
            Load_SmallBanner1();
        }
    } catch (const std::exception& e) {
        Logging::Log(std::string("Small Banner Error: ") + e.what());
    }
}

void TarnAdmobAdsManager::ShowBanner() { Show_SmallBanner1(); }

void TarnAdmobAdsManager::Hide_SmallBanner1Event() {
    if (SmallBanner_L_Medium_Ecpm) {
        SmallBanner_L_Medium_Ecpm->hide();
        Logging::Log("Admob:smallBanner:Hide_M_Ecpm");
    }
    if (SmallBanner_L_Low_ECPM) {
        Logging::Log("Admob:smallBanner:Hide_L_Ecpm");
        SmallBanner_L_Low_ECPM->hide();
    }
}

// ---- Second small banner ----

bool TarnAdmobAdsManager::IsSecondBannerReady() { return isSmallBannerLoadedSecond(); }

void TarnAdmobAdsManager::Load_SmallBanner2() {
    if (IsSecondBannerReady() || small2ndBannerStatus() == AdsLoadingStatus::Loading) return;
    if (!online()) return;
    std::shared_ptr<BannerView> view;
    if (SecondBanner_Medium_Ecpm()) {
        view = replaceView(SmallBanner_R_Medium_Ecpm, ADMOB_ID.SmallBanner_2_Medium_Ecpm, AdSize::banner(),
                           banner2, "SmallBanner_R_Medium_Ecpm");
        Second_Small_banner_Low_Ecpm().add(this, &Manager::Load_SmallBanner2);
        Logging::Log("SecondSmallBanner_M_Ecpm");
        attachSecondBannerHandlers(view, true);
    } else if (SecondBanner_Low_Ecpm()) {
        view = replaceView(SmallBanner_R_Low_ECPM, ADMOB_ID.Small_banners_2_Low_Ecpm, AdSize::banner(),
                           banner2, "SmallBanner_R_Low_ECPM");
        Logging::Log("SecondSmallBanner_L_Ecpm");
        attachSecondBannerHandlers(view, false);
    } else {
        return;
    }
    loadHidden(view);
}

// Works as attachFirstBannerHandlers does, on the second banner's state. Here the low tier's
// success also removes the listener, and both low handlers ignore a report that arrives when the
// low tier is no longer flagged.
void TarnAdmobAdsManager::attachSecondBannerHandlers(const std::shared_ptr<BannerView>& view, bool medium) {
    auto post = poster();
    std::weak_ptr<BannerView> weak = view;
    if (medium) {
        view->events.loaded = [post, weak] {
            Logging::Log(loadedLine(weak.lock()));
            post([](Manager& m) {
                if (!SecondBanner_Medium_Ecpm()) return;
                small2ndBannerStatus() = AdsLoadingStatus::Loaded;
                Logging::Log("2ndSmallBanner_M_Loaded_Ecpm");
                Second_Small_banner_Low_Ecpm().remove(&m, &Manager::Load_SmallBanner2);
                isSmallBannerLoadedSecond() = true;
                SecondBanner_Medium_Ecpm() = true;
                SecondBanner_Low_Ecpm() = false;
            });
        };
        view->events.failedToLoad = [post](const AdError* error) {
            Logging::Log(failedLine(error));
            post([](Manager&) {
                if (!SecondBanner_Medium_Ecpm()) return;
                small2ndBannerStatus() = AdsLoadingStatus::NoInventory;
                isSmallBannerLoadedSecond() = false;
                SecondBanner_Medium_Ecpm() = false;
                SecondBanner_Low_Ecpm() = true;
                Logging::Log("2ndSmallBanner_M_Failed_Ecpm");
                Second_Small_banner_Low_Ecpm().raise();
            });
        };
    } else {
        view->events.loaded = [post, weak] {
            Logging::Log(loadedLine(weak.lock()));
            post([](Manager& m) {
                if (!SecondBanner_Low_Ecpm()) return;
                small2ndBannerStatus() = AdsLoadingStatus::Loaded;
                Second_Small_banner_Low_Ecpm().remove(&m, &Manager::Load_SmallBanner2);
                isSmallBannerLoadedSecond() = true;
                SecondBanner_Medium_Ecpm() = false;
                SecondBanner_Low_Ecpm() = true;
                Logging::Log("2ndSmallBanner_l_Loaded_Ecpm");
            });
        };
        view->events.failedToLoad = [post](const AdError* error) {
            Logging::Log(failedLine(error));
            post([](Manager&) {
                if (!SecondBanner_Low_Ecpm()) return;
                small2ndBannerStatus() = AdsLoadingStatus::NoInventory;
                Logging::Log("2ndSmallBanner_l_Fail_Ecpm");
                isSmallBannerLoadedSecond() = false;
            });
        };
    }
}

// Shows the flagged tier unless the medium rectangle lies over its place, in which case the banner
// stays hidden and is marked as waiting. HideMediumBannerEvent calls this method again for a
// waiting banner. Hiding first clears the earlier mark, so the mark afterwards reflects this call
// alone.
void TarnAdmobAdsManager::Show_SmallBanner2() {
    Hide_SmallBanner2Event();
    try {
        if (!isAdmobInitialized_) return;
        // Two ads are never drawn one over the other: under a medium rectangle the banner waits for it.
        auto covered = [this](BannerView& view) {
            // The position is set before the test, since the overlap has to be judged where the
            // banner would be drawn, not where it last was.
            view.setPosition(banner2);
            if (!mediumBannerCovers(view)) return false;
            secondBannerAside_ = true;
            Logging::Log("Tarn >> SecondBanner waits for the medium banner");
            return true;
        };
        if (SecondBanner_Medium_Ecpm()) {
            // The null check comes first, so covered is not called on an empty slot. A covered
            // view needs no further hide: Hide_SmallBanner2Event has already hidden it.
            if (SmallBanner_R_Medium_Ecpm && !covered(*SmallBanner_R_Medium_Ecpm)) {
                SmallBanner_R_Medium_Ecpm->hide();
                SmallBanner_R_Medium_Ecpm->show();
                SmallBanner_R_Medium_Ecpm->setPosition(banner2);
                Logging::Log("SecondBanner_Medium__Ecpm_Show");
            }
        } else if (SecondBanner_Low_Ecpm()) {
            if (SmallBanner_R_Low_ECPM && !covered(*SmallBanner_R_Low_ECPM)) {
                SmallBanner_R_Low_ECPM->hide();
                SmallBanner_R_Low_ECPM->show();
                SmallBanner_R_Low_ECPM->setPosition(banner2);
                Logging::Log("SecondBanner_Low_Ecpm_Show");
            }
        } else {
            Load_SmallBanner2();
        }
    } catch (const std::exception& e) {
        Logging::Log(std::string("Small Banner Error: ") + e.what());
    }
}

void TarnAdmobAdsManager::Hide_SmallBanner2Event() {
    // An explicit hide also cancels the wait; without this, hiding the rectangle later would bring
    // back a banner that was asked to go.
    secondBannerAside_ = false;
    if (SmallBanner_R_Medium_Ecpm) {
        SmallBanner_R_Medium_Ecpm->hide();
        Logging::Log("Admob:smallBanner:Hide_M_Ecpm");
    }
    if (SmallBanner_R_Low_ECPM) {
        Logging::Log("Admob:smallBanner:Hide_L_Ecpm");
        SmallBanner_R_Low_ECPM->hide();
    }
}

// ---- Medium rectangle ----

bool TarnAdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded(); }

// Follows the same steps as the small banners with a larger ad size. The bottom-left position is
// provisional, since ShowMediumBanner sets the one its caller passes.
void TarnAdmobAdsManager::LoadMediumBanner() {
    if (IsMediumBannerReady() || mediumBannerStatus() == AdsLoadingStatus::Loading) return;
    if (!online()) return;
    std::shared_ptr<BannerView> view;
    if (MediumBanner_Medium_Ecpm()) {
        MediumbannerLowEcpm().add(this, &Manager::LoadMediumBanner);
        Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Load_MediumEcpm);
        view = replaceView(MediumBannerMediumEcpm, ADMOB_ID.MediumBanner_Medium_Ecpm,
                           AdSize::mediumRectangle(), AdPosition::BottomLeft, "MediumBannerMediumEcpm");
        attachMediumBannerHandlers(view, true);
    } else if (MediumBanner_Low_Ecpm()) {
        Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Load_LowEcpm);
        view = replaceView(MediumBannerLowEcpm, ADMOB_ID.MediumBanner_Low_Ecpm, AdSize::mediumRectangle(),
                           AdPosition::BottomLeft, "MediumBannerLowEcpm");
        attachMediumBannerHandlers(view, false);
    } else {
        return;
    }
    loadHidden(view);
}

// One set of handlers serves both tiers: the captured medium value tells which view is reporting,
// and the tier flags tell whether that tier is still current. The loaded and failed handlers
// change the state only if the two agree.
void TarnAdmobAdsManager::attachMediumBannerHandlers(const std::shared_ptr<BannerView>& view, bool medium) {
    auto post = poster();
    std::weak_ptr<BannerView> weak = view;
    view->events.loaded = [post, weak, medium] {
        Logging::Log(loadedLine(weak.lock()));
        post([medium](Manager& m) {
            if (medium) {
                if (!MediumBanner_Medium_Ecpm()) return;
                mediumBannerStatus() = AdsLoadingStatus::Loaded;
                Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Loaded_MediumEcpm);
                MediumbannerLowEcpm().remove(&m, &Manager::LoadMediumBanner);
                isMediumBannerLoaded() = true;
            } else {
                if (!MediumBanner_Low_Ecpm()) return;
                mediumBannerStatus() = AdsLoadingStatus::Loaded;
                Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Loaded_LowEcpm);
                isMediumBannerLoaded() = true;
            }
        });
    };
    view->events.failedToLoad = [post, medium](const AdError* error) {
        Logging::Log(failedLine(error));
        post([medium](Manager&) {
            if (medium) {
                if (!MediumBanner_Medium_Ecpm()) return;
                mediumBannerStatus() = AdsLoadingStatus::NotLoaded;
                Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_NoInventory_MediumEcpm);
                MediumBanner_Medium_Ecpm() = false;
                MediumBanner_Low_Ecpm() = true;
                isMediumBannerLoaded() = false;
                // Raised after the flags have moved to low, so the listening LoadMediumBanner
                // requests the low unit rather than the medium one again.
                MediumbannerLowEcpm().raise();
            } else {
                if (!MediumBanner_Low_Ecpm()) return;
                mediumBannerStatus() = AdsLoadingStatus::NotLoaded;
                Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_NoInventory_LowEcpm);
                isMediumBannerLoaded() = false;
            }
        });
    };
    // The amount is in millionths of the currency unit: valueMicros = 2500 with the code USD is
    // logged as paid 2500 USD and means 0.0025 dollars. This handler and the next two only write
    // to the log, so they need no post.
    view->events.paid = [](const AdValue& v) {
        Logging::Log("Banner view paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
    };
    view->events.impressionRecorded = [] { Logging::Log("Banner view recorded an impression."); };
    view->events.clicked = [] { Logging::Log("Banner view was clicked."); };
    view->events.opened = [post, medium] {
        Logging::Log("Banner view full screen content opened.");
        post([medium](Manager& m) {
            if (medium) {
                if (!MediumBanner_Medium_Ecpm()) return;
                Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Displayed_MediumEcpm);
                MediumbannerLowEcpm().remove(&m, &Manager::LoadMediumBanner);
            } else if (MediumBanner_Low_Ecpm()) {
                Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Displayed_LowEcpm);
            }
        });
    };
    view->events.closed = [post, medium] {
        Logging::Log("Banner view full screen content closed.");
        post([medium](Manager& m) {
            if (medium) {
                MediumbannerLowEcpm().remove(&m, &Manager::LoadMediumBanner);
            } else if (MediumBanner_Low_Ecpm()) {
                Logging::Log("Tarn >> Admob:mediumBanner:Closed");
            }
        });
    };
}

// Returns the view Show_SmallBanner2 would choose, testing the flags in the same order; if the two
// differed, the overlap check would look at the wrong view. The pointer is borrowed from the slot
// and is null when the flagged tier has no view yet.
BannerView* TarnAdmobAdsManager::secondBannerView() const {
    if (SecondBanner_Medium_Ecpm()) return SmallBanner_R_Medium_Ecpm.get();
    if (SecondBanner_Low_Ecpm()) return SmallBanner_R_Low_ECPM.get();
    return nullptr;
}

// Checks both tiers of the rectangle, because a view may still be visible after the flags have
// moved on. Hidden or absent rectangles do not count.
bool TarnAdmobAdsManager::mediumBannerCovers(const BannerView& view) const {
    for (const auto* medium : {MediumBannerMediumEcpm.get(), MediumBannerLowEcpm.get()})
        if (medium && medium->visible() && BannerObjects::overlap(*medium, view)) return true;
    return false;
}

// Shows the flagged tier at pos, then makes room for it. The overlap test has to come after
// setPosition, since it depends on where the rectangle now lies.
void TarnAdmobAdsManager::ShowMediumBanner(AdPosition pos) {
    try {
        if (!isAdmobInitialized_) return;
        if (MediumBanner_Medium_Ecpm()) {
            Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Show_MediumEcpm);
            if (MediumBannerMediumEcpm) {
                MediumBannerMediumEcpm->hide();
                MediumBannerMediumEcpm->show();
                MediumBannerMediumEcpm->setPosition(pos);
            }
        } else if (MediumBanner_Low_Ecpm()) {
            Admob_LogHelper::LogSender(AdmobEvents::MediumBanner_Show_LowEcpm);
            if (MediumBannerLowEcpm) {
                MediumBannerLowEcpm->hide();
                MediumBannerLowEcpm->show();
                MediumBannerLowEcpm->setPosition(pos);
            }
        }
        // The second small banner steps aside rather than be drawn under (or over) the rectangle.
        BannerView* second = secondBannerView();
        // Only a banner that is on screen is set aside; marking a hidden one would make it appear
        // when the rectangle goes, though it was not showing before. The view is hidden directly,
        // since Hide_SmallBanner2Event stands for an explicit hide and clears the mark.
        if (second && second->visible() && mediumBannerCovers(*second)) {
            second->hide();
            secondBannerAside_ = true;
            Logging::Log("Tarn >> SecondBanner waits for the medium banner");
        }
    } catch (const std::exception& e) {
        Logging::Log(std::string("Medium Banner Error: ") + e.what());
    }
}

void TarnAdmobAdsManager::HideMediumBannerEvent() {
    if (MediumBannerMediumEcpm) {
        Logging::Log("Admob:mediumBanner:Hide_M_Ecpm");
        MediumBannerMediumEcpm->hide();
    }
    if (MediumBannerLowEcpm) {
        Logging::Log("Admob:mediumBanner:Hide_M_Ecpm");
        MediumBannerLowEcpm->hide();
    }
    // Comes after both rectangles are hidden, so that the overlap test in Show_SmallBanner2 no
    // longer finds a visible one. For example, the rectangle covers the banner and the mark
    // becomes true; hiding the rectangle calls Show_SmallBanner2, which clears the mark, finds no
    // cover and shows the banner.
    if (secondBannerAside_) Show_SmallBanner2();
}

}  // namespace br
