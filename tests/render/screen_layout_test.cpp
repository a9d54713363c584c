// Every screen at 1280 x 720, 1920 x 1080, a phone's 2400 x 1080 and the web page's 915 x 412 CSS px at a
// device pixel ratio of 2.625, laid out as the window lays it out: no text wider or taller than its widget
// (measured with the window's own font and wrapping), no two buttons a player can reach overlapping, no
// button laid over another's middle or drawn over a dialog it is not part of, on
// the phones every such button at least 48 px on its short side; and with the ad manager's banners up,
// filled or still empty, no button or slider a player can reach, no title and no coin or gem badge under
// a banner.
#include <imgui.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ads_handler.h"
#include "platform/ads/ads_platform.h"
#include "platform/ads/simulated_network.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "progress/keys.h"
#include "progress/save_data.h"
#include "render/widget_layer.h"
#include "render/widget_painter.h"
#include "scenes/ads_setup.h"
#include "scenes/build_list.h"
#include "support/world.h"

namespace br {
namespace {

// Opens each screen of a table once and checks its layout at three resolutions. A case's open
// function brings the game to the screen through the fixture's helpers. For each resolution
// problemsAt() collects the widgets afresh, measures their text with the painter, finds the
// buttons by hit testing their centres and compares those in pairs. Problems come back as strings,
// so one run reports them all instead of stopping at the first. It also leaves counts behind,
// which the test uses to catch a screen that came up empty.
constexpr float kMinTouchPixels = 48.0f;
// Rounding of a rect edge to whole pixels.
constexpr float kSlack = 1.0f;

struct Resolution {
    const char* name;
    glm::vec2 size;
    bool phone;
};
constexpr Resolution kResolutions[] = {
    {"1280x720", {1280.0f, 720.0f}, false},
    {"1920x1080", {1920.0f, 1080.0f}, false},
    {"2400x1080 phone", {2400.0f, 1080.0f}, true},
    // 915 x 412 CSS px x 2.625: the device pixels the web page draws.
    {"915x412 web", {915.0f * 2.625f, 412.0f * 2.625f}, true},
};

bool overlaps(const RectLayout::Rect& a, const RectLayout::Rect& b) {
    return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
           b.min.y < a.max.y - kSlack;
}

// The objects of the ad manager's banner views (named after their views).
constexpr const char* kBannerViews[] = {"SmallBanner_L_Medium_Ecpm", "SmallBanner_L_Low_ECPM",
                                        "SmallBanner_R_Medium_Ecpm", "SmallBanner_R_Low_ECPM",
                                        "MediumBannerMediumEcpm",    "MediumBannerLowEcpm"};

// Rounds for the message only, so {300.4, 99.6} reads "300 x 100"; the checks themselves use the
// unrounded values.
std::string px(glm::vec2 v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.0f x %.0f", v.x, v.y);
    return text;
}

// Declared ahead because the two types need each other: a ScreenCase holds a function taking the
// fixture, and the fixture is parameterised by ScreenCase.
class ScreenLayout;

struct ScreenCase {
    const char* name;
    std::function<void(ScreenLayout&)> open;
};

// gtest finds this overload by argument type and prints the case's name where it would otherwise
// dump the struct's bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenLayout : public test::World, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    // The ImGui context has to exist before the painter is made and before the font atlas is
    // reached through GetIO().
    ScreenLayout() {
        registerScenes(rt().scenes());
        ImGui::CreateContext();
        painter_ = std::make_unique<WidgetPainter>();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // The pixels are not used; the call is made for its side effect, since text cannot be
        // measured until the atlas is built.
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas: glyph advances
    }
    ~ScreenLayout() override {
        // Members are destroyed after this body, so without the reset the painter would outlive
        // the ImGui context.
        painter_.reset();
        ImGui::DestroyContext();
    }

  public:
    void open(std::string_view scene) {
        loadNow(scene);
        frames(1);
    }
    // The mode is written to both the save data and the prefs, and the level set to the first,
    // before the scene loads, so that the scene starts with them in place. A wait above zero then
    // plays on for that many game seconds.
    void play(std::string_view scene, int32_t mode, double wait = 0.0) {
        SaveData::Instance().setModeID(mode);
        prefs().setInt(keys::mode.name, modes::modeKeyValue(mode));
        SaveData::Instance().CurrentLevel = 0;
        open(scene);
        if (wait > 0.0) seconds(wait);
    }
    // A missing object is a fatal failure, but ASSERT leaves only this helper; the case's open
    // function carries on, and the test body checks for the failure afterwards.
    void show(std::string_view name, bool on = true) {
        GameObject* g = find(name);
        ASSERT_NE(g, nullptr) << name;
        g->setActive(on);
        frames(1);
    }
    // The extra frame lets the effects of the click settle before the layout is read or another
    // button is pressed.
    void press(std::string_view name) {
        ASSERT_TRUE(click(name)) << name;
        frames(1);
    }
    using test::World::seconds;

    /// What is wrong with the screen as it stands, laid out for `screen` pixels.
    std::vector<std::string> problemsAt(const Resolution& res) {
        std::vector<std::string> out;
        texts = buttons = 0;
        WidgetLayer layer;
        layer.collect(res.size);
        for (const WidgetItem& it : layer.items()) {
            if (it.kind != WidgetItem::Kind::Text) continue;
            const glm::vec2 text = painter_->textExtent(it), room = it.rect.extent();
            ++texts;
            if (text.x > room.x + kSlack || text.y > room.y + kSlack)
                out.push_back("text '" + it.text + "' takes " + px(text) + " in a widget of " + px(room));
        }
        // The buttons a player can reach: on top at their centre.
        struct Reach {
            Button* button;
            RectLayout::Rect rect;
        };
        std::vector<Reach> reach;
        auto within = [](GameObject* g, GameObject* ancestor) {
            for (GameObject* p = g; p; p = p->parent())
                if (p == ancestor) return true;
            return false;
        };
        // `over` is a child of the nearest object holding both (not inside a panel laid over `under`).
        auto placedOver = [&](GameObject* over, GameObject* under) {
            if (within(under, over) || within(over, under)) return false;
            for (GameObject* p = under->parent(); p; p = p->parent())
                if (within(over, p)) return over->parent() == p;
            return false;
        };
        forEachObject([&](GameObject* g) {
            auto* b = g->getComponent<Button>();
            auto* layout = g->getComponent<RectLayout>();
            if (!b || !layout || !b->isActiveAndEnabled()) return;
            const RectLayout::Rect r = layout->screenRect(res.size);
            Button* top = layer.buttonAt(r.center());
            if (top == b) reach.push_back({b, r});
            // A button placed straight over another's middle hides it from the player (a dialog's
            // buttons over the screen behind it are a layer of their own).
            else if (top && placedOver(top->gameObject(), g))
                out.push_back(top->gameObject()->path() + " covers " + g->path());
            buttons = static_cast<int>(reach.size());
        });
        // A dialog's box is on top of the screen behind it: no button from outside is drawn over it.
        forEachObject([&](GameObject* box) {
            auto* layout = box->getComponent<RectLayout>();
            if (box->name() != "Box" || !layout || !box->activeInHierarchy()) return;
            const RectLayout::Rect r = layout->screenRect(res.size);
            for (const Reach& each : reach) {
                GameObject* g = each.button->gameObject();
                if (within(g, box) || !overlaps(r, each.rect)) continue;
                const glm::vec2 lo = glm::max(r.min, each.rect.min), hi = glm::min(r.max, each.rect.max);
                if (layer.buttonAt(0.5f * (lo + hi)) == each.button)
                    out.push_back(g->path() + " is drawn over the dialog " + box->path());
            }
        });
        for (size_t i = 0; i < reach.size(); ++i) {
            const RectLayout::Rect& a = reach[i].rect;
            GameObject* ga = reach[i].button->gameObject();
            if (res.phone && std::min(a.extent().x, a.extent().y) < kMinTouchPixels - 0.01f)
                out.push_back(ga->path() + " is " + px(a.extent()) + " on the phone");
            if (a.min.x < -kSlack || a.min.y < -kSlack || a.max.x > res.size.x + kSlack ||
                a.max.y > res.size.y + kSlack)
                out.push_back(ga->path() + " reaches off the screen");
            for (size_t j = i + 1; j < reach.size(); ++j) {
                const RectLayout::Rect& b = reach[j].rect;
                GameObject* gb = reach[j].button->gameObject();
                if (within(ga, gb) || within(gb, ga)) continue;  // a button on a tile belongs to it
                if (a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
                    b.min.y < a.max.y - kSlack)
                    out.push_back(ga->path() + " overlaps " + gb->path());
            }
        }
        return out;
    }

    /// The ad manager started on a network that fills every request (or none), with both small banners
    /// up as the menus leave them; then the screen opens and its own placements act.
    void withBanners(bool filled) {
        SimulatedAdsConfig c;
        c.fillEveryRequest();
        if (!filled) c.banner.fill = 0.0;
        AdsPlatform::current().use(std::make_unique<SimulatedAdNetwork>(c));
        buildAdsManager();
        seconds(2.0);
        AdsHandler* ads = findAdsHandler();
        ASSERT_NE(ads, nullptr);
        ads->Show_SmallBanner1();
        ads->Show_SmallBanner2();
        frames(1);
    }

    /// What lies under a banner that shows, laid out for `screen` pixels; `bands` counts the banners.
    std::vector<std::string> bannerProblemsAt(const Resolution& res, int& bands) {
        std::vector<GameObject*> shown;
        for (const char* name : kBannerViews)
            if (GameObject* g = find(name); g && g->activeInHierarchy()) shown.push_back(g);
        bands = static_cast<int>(shown.size());
        // What a player reaches is what is on top where the banners do not show.
        for (GameObject* g : shown) g->setActive(false);
        WidgetLayer layer;
        layer.collect(res.size);
        std::vector<std::pair<GameObject*, RectLayout::Rect>> keep;
        forEachObject([&](GameObject* g) {
            auto* layout = g->getComponent<RectLayout>();
            if (!layout || !g->activeInHierarchy()) return;
            const RectLayout::Rect r = layout->screenRect(res.size);
            auto* b = g->getComponent<Button>();
            auto* sl = g->getComponent<Slider>();
            const bool reachable =
                (b && b->isActiveAndEnabled() && b->interactable && layer.buttonAt(r.center()) == b) ||
                (sl && sl->isActiveAndEnabled() && layer.covers(r.center()));
            const bool mustShow =
                g->name() == "Title" || g->name() == "CoinsBadge" || g->name() == "GemsBadge";
            if (reachable || mustShow) keep.push_back({g, r});
        });
        for (GameObject* g : shown) g->setActive(true);
        std::vector<std::string> out;
        for (GameObject* banner : shown) {
            const RectLayout::Rect band = banner->getComponent<RectLayout>()->screenRect(res.size);
            for (const auto& [g, r] : keep)
                if (overlaps(band, r)) out.push_back(g->path() + " lies under " + banner->name());
        }
        return out;
    }

    void expectNothingUnderTheBanners(bool filled) {
        withBanners(filled);
        if (HasFatalFailure()) return;
        GetParam().open(*this);
        if (HasFatalFailure()) return;
        for (const Resolution& res : kResolutions) {
            SCOPED_TRACE(res.name);
            int bands = 0;
            for (const std::string& problem : bannerProblemsAt(res, bands)) ADD_FAILURE() << problem;
            // Banners show on every screen but the splash's (the menus put them up after it).
            if (std::string_view(GetParam().name) != "Splash") {
                EXPECT_GT(bands, 0);
            }
        }
    }

    /// Of the last problemsAt(): texts measured and buttons within reach.
    int texts = 0, buttons = 0;

  private:
    std::unique_ptr<WidgetPainter> painter_;
};

TEST_P(ScreenLayout, FitsEveryResolution) {
    GetParam().open(*this);
    // A screen that did not open would only yield misleading layout problems, so the test stops
    // here.
    if (HasFatalFailure()) return;
    for (const Resolution& res : kResolutions) {
        SCOPED_TRACE(res.name);
        for (const std::string& problem : problemsAt(res)) ADD_FAILURE() << problem;
        // Every screen shows words, and all but the splash and the loading screens something to press.
        EXPECT_GT(texts, 0);
        // The exemption goes by the case's name: a new loading screen must end in "Loading", or it
        // is expected to have a button within reach.
        const std::string_view name = GetParam().name;
        if (name != "Splash" && !name.ends_with("Loading")) {
            EXPECT_GT(buttons, 0);
        }
    }
}

TEST_P(ScreenLayout, KeepsItsControlsTitlesAndBadgesOffFilledBanners) { expectNothingUnderTheBanners(true); }

TEST_P(ScreenLayout, KeepsItsControlsTitlesAndBadgesOffEmptyBannerFrames) {
    expectNothingUnderTheBanners(false);
}

// Hides the panel that the FreeCoins case measures, so that the other menu cases work on the bare
// menu.
void menu(ScreenLayout& s) {
    s.open("MainMenu");
    s.show("ReawardPanel", false);
}

const ScreenCase kScreens[] = {
    {"Splash", [](ScreenLayout& s) { s.open("Splash"); }},
    {"MainMenu", menu},
    {"FreeCoins", [](ScreenLayout& s) { s.open("MainMenu"); }},
    {"Settings",
     [](ScreenLayout& s) {
         menu(s);
         s.press("DialogueOpenSettingDialogue");
     }},
    {"Shop",
     [](ScreenLayout& s) {
         menu(s);
         s.press("DialogueOpenShop");
     }},
    {"Quit",
     [](ScreenLayout& s) {
         menu(s);
         s.press("DialogueOpenExitDialogue");
     }},
    {"DailyReward",
     [](ScreenLayout& s) {
         menu(s);
         s.show("DailyRewardPanel");
     }},
    {"MenuLoading",
     [](ScreenLayout& s) {
         menu(s);
         s.show("LoadingScreen");
     }},
    {"SpinWheel",
     [](ScreenLayout& s) {
         menu(s);
         s.press("openSpinner");
     }},
    {"VehicleSelection", [](ScreenLayout& s) { s.open("PlayerSelection"); }},
    {"NotEnoughCoins",
     [](ScreenLayout& s) {
         s.open("PlayerSelection");
         s.show("incfientbalancepanal");
     }},
    {"Garage",
     [](ScreenLayout& s) {
         s.open("PlayerSelection");
         s.press("customizedButton");
     }},
    // A paint not yet bought: its BUY button shows over the bar.
    {"GarageBuyPaint",
     [](ScreenLayout& s) {
         s.open("PlayerSelection");
         s.press("customizedButton");
         s.press("colorItem6");
     }},
    {"ModeSelection", [](ScreenLayout& s) { s.open("LevelSelection"); }},
    {"MissionLevels",
     [](ScreenLayout& s) {
         s.open("LevelSelection");
         s.press("playMode1");
     }},
    {"RaceLevels",
     [](ScreenLayout& s) {
         s.open("LevelSelection");
         s.press("playMode5");
     }},
    {"DesertLevels",
     [](ScreenLayout& s) {
         s.open("LevelSelection");
         s.press("playMode6");
     }},
    {"SnowLevels",
     [](ScreenLayout& s) {
         s.open("LevelSelection");
         s.press("playMode7");
     }},
    {"MissionCall", [](ScreenLayout& s) { s.play("Gameplay", modes::kMain, 1.05); }},
    {"MissionOnFoot",
     [](ScreenLayout& s) {
         s.play("Gameplay", modes::kMain, 1.05);
         s.press("acceptCall");
     }},
    {"MissionPaused",
     [](ScreenLayout& s) {
         s.play("Gameplay", modes::kMain, 1.05);
         s.press("acceptCall");
         s.press("gamePause");
     }},
    {"MissionComplete",
     [](ScreenLayout& s) {
         s.play("Gameplay", modes::kMain);
         s.show("LevelComplete");
     }},
    {"MissionFailed",
     [](ScreenLayout& s) {
         s.play("Gameplay", modes::kMain);
         s.show("LevelFailed");
     }},
    {"FreeDrive", [](ScreenLayout& s) { s.play("Gameplay", modes::kFree, 0.5); }},
    {"Race", [](ScreenLayout& s) { s.play("Racing", modes::kRace, 0.5); }},
    {"RaceWon",
     [](ScreenLayout& s) {
         s.play("Racing", modes::kSnow);
         s.show("CompletePanal");
     }},
    {"RaceLost",
     [](ScreenLayout& s) {
         s.play("Racing", modes::kDesert);
         s.show("FailedPanal");
     }},
};

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace br
