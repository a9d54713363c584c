// The automation driver against a small menu built in the test: commands, answers and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/automation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/services/analytics.h"
#include "platform/services/application.h"
#include "platform/store/sqlite_pref_store.h"
#include "platform/ui/input.h"
#include "platform/vehicles/car_controller.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"
#include "support/world.h"

namespace br {
namespace {

using nlohmann::json;

/// Shows its panel 2 s of game time after the scene starts.
struct PanelTimer : Component {
    // Set by the scene builder right after addComponent. That is early enough, because start()
    // first runs in frame 1 and reads the handle even later, when the delayed call fires.
    Handle<GameObject> panel;
    void start() override {
        // The delay counts scaled game time, so a time scale of 0 holds the panel back for good;
        // the paused wait_for test relies on that.
        invoke(
            "show", [this] { panel->setActive(true); }, 2.0f);
    }
};

// Fixture that builds a small menu and talks to the driver in its own line protocol. The scene is
// loaded without running a frame, so each test starts at frame 0 and can state exact frame
// numbers. Tests compare an answer with what the fixture itself can see: clicks, heard, the
// objects and the runtime's clock.
class Automation : public test::World {
  protected:
    // The order of creation matters: the tree test expects these objects in exactly this order,
    // with Hidden at index 4 and Panel at index 7. Add new objects with that list in mind.
    Automation() {
        // Scenes are numbered in the order they are added, so Menu is 0 and Next is 1. The scene
        // command and the "scene loaded" log lines are checked against those numbers.
        addScene("Menu", [this](Scene&) {
            GameObject* canvas = GameObject::create("Canvas");
            auto* title = GameObject::create("Title", canvas)->addComponent<Text>();
            title->setText("Backroad");
            title->color = {1.0f, 0.5f, 0.0f, 1.0f};
            GameObject* play = GameObject::create("PlayBtn", canvas);
            // A quarter is exact in binary, so the find test can compare the fill with plain
            // equality.
            play->addComponent<Image>()->setFillAmount(0.25f);
            // The three effects can be told apart in tests: the counter changes within the click
            // command, the event waits for the events command, and the scene changes only once a
            // frame has run.
            play->addComponent<Button>()->addListener([this] {
                ++clicks;
                Analytics::logEvent("MainMenu");
                rt().scenes().loadScene("Next");
            });
            // The listener counts although the button is locked, so a click that wrongly got
            // through would show up in clicks. Hidden below is built the same way.
            auto* locked = GameObject::create("Locked", canvas)->addComponent<Button>();
            locked->interactable = false;
            locked->addListener([this] { ++clicks; });
            GameObject* hidden = GameObject::create("Hidden", canvas);
            hidden->addComponent<Button>()->addListener([this] { ++clicks; });
            // Switched off itself, unlike Panel's Label, which is off through its parent. The two
            // cases give different activeSelf values.
            hidden->setActive(false);
            GameObject* exit = GameObject::create("ExitBtn", canvas);
            // Quits from inside the game rather than through the quit command, to check that the
            // driver notices it while answering a click.
            exit->addComponent<Button>()->addListener([] { Application::quit(); });
            // Runs from 0 to 10. The listener keeps the last value it was told, so tests see what
            // the game heard and not just what the driver answered.
            auto* volume = GameObject::create("Volume", canvas)->addComponent<Slider>();
            volume->maxValue = 10.0f;
            volume->addListener([this](float v) { heard = v; });
            // A second root beside Canvas. Its Label can be reached as Panel/Label and stays
            // active in itself while the panel is off.
            GameObject* panel = GameObject::create("Panel");
            GameObject::create("Label", panel)->addComponent<Text>()->setText("Ready");
            panel->setActive(false);
            canvas->addComponent<PanelTimer>()->panel = panel;
        });
        addScene("Next", [](Scene&) { GameObject::create("Next"); });
        loadNow("Menu");
    }

    // For commands put together from values, where json does the quoting. The other overload sends
    // raw text, which the malformed lines need. Both parse the answer, so a reply that is not
    // valid JSON throws and fails the test.
    json askJson(const json& command) { return json::parse(driver.handleLine(command.dump())); }
    json ask(std::string_view line) { return json::parse(driver.handleLine(line)); }

    // A member initialiser, so the driver exists before the constructor body loads the menu. The
    // log test depends on this: it expects the line about Menu being loaded.
    AutomationDriver driver{rt()};
    int clicks = 0;
    // Starts at -1, outside the slider's 0 to 10, so "never told" cannot be mistaken for a real
    // value.
    float heard = -1.0f;
};

// Compares the whole object, so a field added to or lost from the answer fails here as well as a
// wrong value.
TEST_F(Automation, HelloNamesProtocolAndVersion) {
    json a = ask(R"({"cmd":"hello"})");
    EXPECT_EQ(a, (json{{"ok", true}, {"protocol", 1}, {"version", Application::version()}}));
    EXPECT_FALSE(Application::version().empty());
}

TEST_F(Automation, BadLinesAreAnsweredAndTheGameGoesOn) {
    // The line is a string_view because one case holds a NUL byte in the middle; a plain C string
    // would end there and hide the rest.
    struct Case {
        std::string_view line;
        const char* error;  // a part of the expected message
    };
    // In the NUL case the object takes 14 characters, so the NUL is column 15, and the four
    // letters after it make the length 19. The frame cap of 216000 is one hour at 60 frames a
    // second: 3600 s just fits and 3601 s needs 216060. The list of eleven empty touches must fail
    // on its length before anyone asks for the missing x and y.
    const Case cases[] = {
        {"", "empty line"},
        {"   ", "empty line"},
        {"{\"cmd\":", "malformed JSON"},
        {"NaN", "malformed JSON"},
        // The plain parser stops at a NUL and keeps the last of two equal keys: here quit would win.
        {std::string_view("{\"cmd\":\"step\"}\0junk", 19), "malformed JSON at column 15: expected no NUL"},
        {"{\"cmd\":\"hello\",\"cmd\":\"quit\"}", "malformed JSON at /: expected each key once"},
        {"{\"cmd\":\"touch\",\"touches\":[{\"x\":1,\"x\":2}]}", "at /touches/0: expected each key once"},
        {"[1,2]", "must be a JSON object"},
        {"{}", "missing field \"cmd\""},
        {"{\"cmd\":7}", "\"cmd\" must be a string"},
        {"{\"cmd\":\"fly\"}", "unknown command \"fly\""},
        {"{\"cmd\":\"step\",\"frame\":3}", "unknown field \"frame\""},
        {"{\"cmd\":\"step\",\"frames\":\"3\"}", "\"frames\" must be a whole number"},
        {"{\"cmd\":\"step\",\"frames\":-1}", "\"frames\" must be from 0 to 216000"},
        {"{\"cmd\":\"step\",\"frames\":2.5}", "whole number"},
        {"{\"cmd\":\"step\",\"frames\":1e400}", "number overflow"},
        {"{\"cmd\":\"step\",\"frames\":18446744073709551615}", "split longer runs"},
        {"{\"cmd\":\"step\",\"frames\":216001}", "at most 216000 frames per command"},
        {"{\"cmd\":\"wait\",\"seconds\":-0.5}", "\"seconds\" must be a finite number"},
        {"{\"cmd\":\"wait\",\"seconds\":1e400}", "number overflow"},
        {"{\"cmd\":\"wait\",\"seconds\":true}", "\"seconds\" must be a number"},
        {"{\"cmd\":\"wait\",\"seconds\":3601}", "at most 216000 frames"},
        {"{\"cmd\":\"wait\"}", "missing field \"seconds\""},
        {"{\"cmd\":\"find\"}", "missing field \"name\" (or \"path\")"},
        {"{\"cmd\":\"find\",\"name\":\"A\",\"path\":\"A\"}", "not both"},
        {"{\"cmd\":\"find\",\"name\":\"\"}", "must not be empty"},
        {"{\"cmd\":\"find\",\"name\":[\"PlayBtn\"]}", "\"name\" must be a string, not a list"},
        {"{\"cmd\":\"wait_for\",\"name\":\"Panel\"}", "needs \"active\""},
        {"{\"cmd\":\"wait_for\",\"name\":\"Panel\",\"active\":1}", "\"active\" must be true or false"},
        {"{\"cmd\":\"setpref\",\"key\":\"coins\"}", "exactly one of"},
        {"{\"cmd\":\"setpref\",\"key\":\"coins\",\"int\":1,\"string\":\"1\"}", "exactly one of"},
        {"{\"cmd\":\"setpref\",\"key\":\"coins\",\"int\":2147483648}", "from -2147483648 to 2147483647"},
        {"{\"cmd\":\"setpref\",\"key\":\"v\",\"float\":1e39}", "\"float\" must be a finite number"},
        {"{\"cmd\":\"pref\",\"key\":5}", "\"key\" must be a string"},
        {"{\"cmd\":\"key\",\"name\":\"Hyper\"}", "unknown key \"Hyper\""},
        {"{\"cmd\":\"key\",\"name\":\"None\"}", "unknown key"},
        {"{\"cmd\":\"mouse\",\"button\":3}", "\"button\" must be from 0 to 2"},
        {"{\"cmd\":\"mouse\",\"x\":1}", "both \"x\" and \"y\""},
        {"{\"cmd\":\"touch\",\"touches\":{}}", "must be a list"},
        {"{\"cmd\":\"touch\",\"touches\":[5]}", "\"touches[0]\" must be an object"},
        {"{\"cmd\":\"touch\",\"touches\":[{\"x\":1}]}", "missing field \"touches[0].y\""},
        {"{\"cmd\":\"touch\",\"touches\":[{\"x\":1,\"y\":2,\"phase\":\"tap\"}]}", "touch phase \"tap\""},
        {"{\"cmd\":\"touch\",\"touches\":[{\"x\":1,\"y\":2,\"dx\":1e7}]}", "\"touches[0].dx\""},
        {"{\"cmd\":\"touch\",\"touches\":[{},{},{},{},{},{},{},{},{},{},{}]}", "at most 10 touches"},
        {"{\"cmd\":\"axis\",\"name\":\"Mouse X\",\"value\":\"fast\"}", "\"value\" must be a number"},
        {"{\"cmd\":\"move\",\"name\":\"Title\",\"position\":[1,2]}", "three numbers"},
        {"{\"cmd\":\"move\",\"name\":\"Title\",\"position\":[1,2,1e300]}", "within"},
        {"{\"cmd\":\"move\",\"name\":\"Title\",\"position\":[0,0,0],\"euler\":[0,\"90\",0]}", "\"euler\""},
        {"{\"cmd\":\"move\",\"name\":\"Nobody\",\"position\":[0,0,0]}", "no object \"Nobody\""},
        {"{\"cmd\":\"hello\",\"extra\":1}", "takes no fields"},
    };
    for (const Case& c : cases) {
        json a = ask(std::string_view(c.line));
        EXPECT_EQ(a["ok"], false) << c.line;
        // An assertion, not an expectation, since the next check reads the error as a string and
        // would throw on another type.
        ASSERT_TRUE(a["error"].is_string()) << c.line;
        EXPECT_NE(a["error"].get<std::string>().find(c.error), std::string::npos)
            << c.line << " -> " << a["error"];
    }
    // Nothing above moved the game, touched the store or clicked anything.
    EXPECT_EQ(rt().time().frameCount, 0u);
    // Several of the refused lines named this key with a missing, doubled or out-of-range value;
    // none of them may leave an entry behind.
    EXPECT_FALSE(prefs().hasKey("coins"));
    EXPECT_EQ(find("Title")->transform().position(), glm::vec3(0.0f));
    // Two frames asked for and frame 2 reached: the refusals neither ended the session nor left
    // frames waiting to be run.
    json a = ask(R"({"cmd":"step","frames":2})");
    EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(a["frame"], 2);
}

// Frame numbers add up through the test at 60 frames a second: 30, then 60 more for one second,
// then 1 for the tiny wait, then 1 by default, which makes 92.
TEST_F(Automation, StepAndWaitRunWholeFramesOfScaledTime) {
    json a = ask(R"({"cmd":"step","frames":30})");
    EXPECT_EQ(a["frame"], 30);
    EXPECT_NEAR(a["time"].get<double>(), 0.5, 1e-9);
    EXPECT_EQ(a["scene"], "Menu");

    a = ask(R"({"cmd":"wait","seconds":1.0})");
    EXPECT_EQ(a["frame"], 90);
    a = ask(R"({"cmd":"wait","seconds":0.001})");  // rounded up to one frame
    EXPECT_EQ(a["frame"], 91);
    a = ask(R"({"cmd":"step"})");  // one frame by default
    EXPECT_EQ(a["frame"], 92);

    // At half speed a wait of 1 s still runs 60 frames, from 92 to 152, because wait counts
    // unscaled seconds. Game time gains only 0.5 s.
    Time::setTimeScale(0.5f);
    // Without a value the command reads the scale and leaves it as it is.
    EXPECT_EQ(ask(R"({"cmd":"timescale"})"), (json{{"ok", true}, {"value", 0.5}}));
    a = ask(R"({"cmd":"wait","seconds":1})");
    EXPECT_EQ(a["frame"], 152);
    EXPECT_NEAR(a["time"].get<double>(), 92.0 / 60.0 + 0.5, 1e-6);
}

TEST_F(Automation, FramesAtTheCapAreRun) {
    AutomationOptions o;
    o.fps = 30.0;
    o.maxFramesPerCommand = 90;
    // A second driver on the same runtime with its own options. That 90 frames come to 3 s of game
    // time shows that the frame length follows the driver's fps.
    AutomationDriver small(rt(), o);
    json a = json::parse(small.handleLine(R"({"cmd":"wait","seconds":3})"));
    EXPECT_EQ(a["frame"], 90);
    EXPECT_NEAR(a["time"].get<double>(), 3.0, 1e-6);
    a = json::parse(small.handleLine(R"({"cmd":"wait","seconds":3.01})"));
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a["error"].get<std::string>().find("at most 90 frames"), std::string::npos) << a;
}

TEST_F(Automation, WaitForStepsUntilTheConditionHolds) {
    // The timeout of 5 s would allow 300 frames, so an answer at frame 121 means that the wait
    // stopped on the condition.
    json a = ask(R"({"cmd":"wait_for","name":"Panel","active":true,"timeout":5})");
    EXPECT_EQ(a["ok"], true) << a;
    EXPECT_EQ(a["frame"], 121);  // the panel shows 2 s after the start, which ran in frame 1
    EXPECT_TRUE(isActive("Panel"));

    a = ask(R"({"cmd":"wait_for","path":"Panel/Label","text":"Ready","timeout":1})");
    EXPECT_EQ(a["ok"], true) << a;
    EXPECT_EQ(a["frame"], 121);  // already true: no frame runs

    // A missing object is not active, so waiting for it to go away ends at once.
    a = ask(R"({"cmd":"wait_for","name":"Nobody","active":false,"timeout":1})");
    EXPECT_EQ(a["ok"], true) << a;
    EXPECT_EQ(a["frame"], 121);
}

// With the scale at 0 the panel's delayed call never comes due, and a timeout measured in game
// time would never end. Counted in unscaled time, 3 s is 180 frames.
TEST_F(Automation, WaitForTimesOutOnUnscaledTimeWhenPaused) {
    Time::setTimeScale(0.0f);
    json a = ask(R"({"cmd":"wait_for","name":"Panel","active":true,"timeout":3})");
    EXPECT_EQ(a["ok"], false);
    // A search from the back that may start no later than position 0 matches only at the
    // beginning, so this asks whether the message starts with the word.
    EXPECT_EQ(a["error"].get<std::string>().rfind("timeout", 0), 0u) << a;
    EXPECT_NE(a["error"].get<std::string>().find("object \"Panel\" to be active"), std::string::npos) << a;
    EXPECT_EQ(a["frame"], 180);
    // Frames ran but the clock stood still, which is what a paused game looks like to the caller.
    EXPECT_EQ(a["time"], 0.0);
    EXPECT_FALSE(isActive("Panel"));

    a = ask(R"({"cmd":"wait_for","name":"Label","text":"Go","timeout":0.5})");
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a["error"].get<std::string>().find("text \"Go\""), std::string::npos) << a;
    // Another 0.5 s is 30 frames on top of the 180 already run. The label says "Ready", so this
    // condition cannot come true.
    EXPECT_EQ(a["frame"], 210);
}

// The full comparison also fixes what is left out: Title has no button, slider or layout, so no
// interactable, value or rect may appear. The colour's parts are exact in binary and compare
// equal.
TEST_F(Automation, FindReportsObjectsAndWidgets) {
    json title = ask(R"({"cmd":"find","name":"Title"})");
    EXPECT_EQ(title, (json{{"ok", true},
                           {"found", true},
                           {"name", "Title"},
                           {"path", "Canvas/Title"},
                           {"tag", "Untagged"},
                           {"activeSelf", true},
                           {"activeInHierarchy", true},
                           {"components", {"Text"}},
                           {"position", {0.0, 0.0, 0.0}},
                           {"euler", {0.0, 0.0, 0.0}},
                           {"forward", {0.0, 0.0, 1.0}},
                           {"text", "Backroad"},
                           {"color", {1.0, 0.5, 0.0, 1.0}}}));

    // Components are listed in the order they were added, and fields of several widgets on one
    // object are merged into one answer.
    json play = ask(R"({"cmd":"find","path":"Canvas/PlayBtn"})");
    EXPECT_EQ(play["components"], (json{"Image", "Button"}));
    EXPECT_EQ(play["fill"], 0.25);
    EXPECT_EQ(play["interactable"], true);
    EXPECT_FALSE(play.contains("text"));

    // Inactive objects are found, and report it; the label is inactive only through its parent.
    json label = ask(R"({"cmd":"find","name":"Label"})");
    EXPECT_EQ(label["found"], true);
    EXPECT_EQ(label["activeSelf"], true);
    EXPECT_EQ(label["activeInHierarchy"], false);
    EXPECT_EQ(ask(R"({"cmd":"find","name":"Canvas"})")["components"], (json{"PanelTimer"}));

    // Finding nothing is a normal answer with ok true, unlike click or move, where a missing
    // object is an error.
    EXPECT_EQ(ask(R"({"cmd":"find","name":"Nobody"})"), (json{{"ok", true}, {"found", false}}));
    EXPECT_EQ(ask(R"({"cmd":"find","path":"Canvas/Nobody"})"), (json{{"ok", true}, {"found", false}}));
    EXPECT_EQ(ask(R"({"cmd":"find","path":"Title"})")["found"], false);  // a path starts at a root
}

// Each refusal has its own reason in the message: missing, no button, inactive, locked, disabled.
// A test script can then tell why a step failed.
TEST_F(Automation, ClickWorksOnlyAsAPlayerCould) {
    struct Case {
        const char* name;
        const char* error;
    };
    const Case refused[] = {{"Nobody", "no object \"Nobody\""},
                            {"Title", "has no Button"},
                            {"Hidden", "is inactive"},
                            {"Locked", "not interactable"}};
    for (const Case& c : refused) {
        json a = askJson(json{{"cmd", "click"}, {"name", c.name}});
        EXPECT_EQ(a["ok"], false) << c.name;
        EXPECT_NE(a["error"].get<std::string>().find(c.error), std::string::npos) << a;
    }
    // Disabling the component is a different state from interactable being false, and it is
    // reported with a different word.
    find("PlayBtn")->getComponent<Button>()->setEnabled(false);
    EXPECT_NE(ask(R"({"cmd":"click","name":"PlayBtn"})")["error"].get<std::string>().find("disabled"),
              std::string::npos);
    // Checked before the allowed click below, so that the count of 1 there can only come from that
    // click.
    EXPECT_EQ(clicks, 0);

    find("PlayBtn")->getComponent<Button>()->setEnabled(true);
    EXPECT_EQ(ask(R"({"cmd":"click","path":"Canvas/PlayBtn"})"), (json{{"ok", true}}));
    // The listener has already run when the answer comes back; no frame is needed for it.
    EXPECT_EQ(clicks, 1);
    // The load the click asked for happens at the end of the next frame.
    EXPECT_EQ(ask(R"({"cmd":"step"})")["scene"], "Next");
    EXPECT_EQ(ask(R"({"cmd":"scene"})"), (json{{"ok", true}, {"index", 1}, {"name", "Next"}}));
}

TEST_F(Automation, SlideMovesASliderAsAPlayerCouldAndFindReportsIt) {
    // 12.5 is above the maximum of 10, so it is clamped and not refused. The answer and the
    // listener both get the clamped value.
    json a = ask(R"({"cmd":"slide","name":"Volume","value":12.5})");
    EXPECT_EQ(a, (json{{"ok", true}, {"value", 10.0}}));
    EXPECT_FLOAT_EQ(heard, 10.0f);
    EXPECT_EQ(ask(R"({"cmd":"slide","path":"Canvas/Volume","value":2.5})")["value"], 2.5);
    json f = ask(R"({"cmd":"find","name":"Volume"})");
    EXPECT_EQ(f["value"], 2.5);
    EXPECT_EQ(f["min"], 0.0);
    EXPECT_EQ(f["max"], 10.0);

    find("Volume")->getComponent<Slider>()->interactable = false;
    // Pairs of a line and a part of the expected error. The last two check that a slide needs a
    // value and that the value is a number, not a string.
    const char* refused[][2] = {{R"({"cmd":"slide","name":"Volume","value":1})", "not interactable"},
                                {R"({"cmd":"slide","name":"Title","value":1})", "has no Slider"},
                                {R"({"cmd":"slide","name":"Volume"})", "value"},
                                {R"({"cmd":"slide","name":"Volume","value":"1"})", "value"}};
    for (auto& [line, error] : refused) {
        json r = ask(line);
        EXPECT_EQ(r["ok"], false) << line;
        EXPECT_NE(r.value("error", "").find(error), std::string::npos) << r;
    }
    // Still the last accepted value, so no refused slide reached the listener.
    EXPECT_FLOAT_EQ(heard, 2.5f);
}

// What a player sees: where a control is on the screen, which way a thing faces, the route line drawn
// on the ground, a car's speedometer and gear.
TEST_F(Automation, FindReportsScreenRectsHeadingsLinesAndSpeed) {
    // Twice the reference height, so layout units and pixels differ and a missing scale would
    // show.
    Input::setScreenSize({2560.0f, 1440.0f});
    auto* pad = GameObject::create("Pad")->addComponent<RectLayout>();
    // The anchor is the screen's corner and the offset places the centre. In layout units the pad
    // covers x 50 to 250 and y 50 to 150; doubled, that is the expected 100, 100, 500, 300, given
    // as low corner and then high corner.
    pad->anchor = {0.0f, 0.0f};
    pad->offset = {150.0f, 100.0f};
    pad->size = {200.0f, 100.0f};
    GameObject* truck = GameObject::create("Truck");
    // A turn of 90 degrees about Y takes the forward direction from +Z to +X.
    truck->transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    auto* body = truck->addComponent<Rigidbody>();
    body->setUseGravity(false);
    truck->addComponent<CarController>();
    // Against the heading, so the speed must come out negative: 5 m/s times 3.6 is 18 km/h.
    body->setVelocity({-5.0f, 0.0f, 0.0f});  // backing up at 18 km/h: it faces +X
    auto* line = GameObject::create("Line", truck)->addComponent<LineRenderer>();
    // The line hangs under a turned truck, yet find gives the points back just as they were set
    // here, without applying the truck's rotation.
    line->setPositions({{1.0f, 0.0f, 2.0f}, {3.0f, 0.5f, 4.0f}});

    json p = ask(R"({"cmd":"find","name":"Pad"})");
    EXPECT_EQ(p["rect"], (json{100.0, 100.0, 500.0, 300.0}));  // pixels scale with the screen's height
    json t = ask(R"({"cmd":"find","name":"Truck"})");
    EXPECT_NEAR(t["euler"][1].get<double>(), 90.0, 1e-3) << t;
    EXPECT_NEAR(t["forward"][0].get<double>(), 1.0, 1e-5) << t;
    EXPECT_NEAR(t["speed"].get<double>(), -18.0, 1e-3) << t;
    EXPECT_EQ(t["gear"], 0);
    EXPECT_FALSE(t.contains("rect"));
    EXPECT_EQ(ask(R"({"cmd":"find","name":"Line"})")["points"], (json{{1.0, 0.0, 2.0}, {3.0, 0.5, 4.0}}));
    // The screen size is static in Input and not part of an object, so it is put back to the
    // reference for whatever runs next.
    Input::setScreenSize(RectLayout::kReference);
}

// A tap goes where the window sends a finger: a button under it is clicked, one covered by a panel is
// not, and a tap on nothing clicks nothing.
TEST_F(Automation, TapClicksTheTopmostButtonUnderTheFinger) {
    // Puts an object at a point measured from the screen's corner. Taps here use the same numbers,
    // as a layout unit is one pixel at the reference size.
    auto place = [](GameObject* g, glm::vec2 centre, glm::vec2 size) {
        auto* r = g->addComponent<RectLayout>();
        r->anchor = {0.0f, 0.0f};
        r->offset = centre;
        r->size = size;
    };
    GameObject* go = GameObject::create("GoBtn");
    // Covers x 150 to 250 and y 170 to 230, so the tap at 210, 190 is inside but off centre.
    place(go, {200.0f, 200.0f}, {100.0f, 60.0f});
    go->addComponent<Image>();
    int taps = 0;
    go->addComponent<Button>()->addListener([&] { ++taps; });
    GameObject* covered = GameObject::create("CoveredBtn");
    place(covered, {600.0f, 200.0f}, {100.0f, 60.0f});
    covered->addComponent<Image>();
    // Adds 100 instead of 1, so a count gone wrong shows which of the two buttons was hit.
    covered->addComponent<Button>()->addListener([&] { taps += 100; });
    // Created after the button, so it lies on top, and it is larger on all sides. It has an Image
    // but no Button: it takes the tap and has nothing to click.
    GameObject* cover = GameObject::create("Cover");
    place(cover, {600.0f, 200.0f}, {300.0f, 300.0f});
    cover->addComponent<Image>();

    EXPECT_EQ(ask(R"({"cmd":"tap","x":210,"y":190})"), (json{{"ok", true}, {"clicked", "GoBtn"}}));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(ask(R"({"cmd":"tap","x":600,"y":200})")["clicked"], nullptr);
    EXPECT_EQ(ask(R"({"cmd":"tap","x":900,"y":600})")["clicked"], nullptr);
    go->getComponent<Button>()->interactable = false;
    // The same point as the first tap, now over a locked button: the count must stay at 1.
    ask(R"({"cmd":"tap","x":210,"y":190})");
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(ask(R"({"cmd":"tap","x":210})")["ok"], false);
    EXPECT_EQ(Input::touchCount(), 0);  // a tap on the interface never reaches the game's touches
}

// Parents come before their children, a root's whole branch comes before the next root, and
// inactive objects are listed too.
TEST_F(Automation, TreeListsEveryObjectInHierarchyOrder) {
    json a = ask(R"({"cmd":"tree"})");
    std::vector<std::string> paths;
    for (auto& o : a["objects"]) paths.push_back(o["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Canvas", "Canvas/Title", "Canvas/PlayBtn", "Canvas/Locked",
                                               "Canvas/Hidden", "Canvas/ExitBtn", "Canvas/Volume", "Panel",
                                               "Panel/Label"}));
    EXPECT_EQ(a["objects"][4],
              (json{{"path", "Canvas/Hidden"}, {"activeSelf", false}, {"activeInHierarchy", false}}));
    EXPECT_EQ(a["objects"][7]["activeInHierarchy"], false);
}

TEST_F(Automation, PreferencesReadAndWriteEveryType) {
    // For a missing key the type and value are null, and nothing is said about saving.
    EXPECT_EQ(ask(R"({"cmd":"pref","key":"coins"})"),
              (json{{"ok", true}, {"exists", false}, {"type", nullptr}, {"value", nullptr}}));
    // The lowest int there is, to check that the whole range fits. The table of bad lines covers
    // the other end, where 2147483648 is refused.
    EXPECT_EQ(ask(R"({"cmd":"setpref","key":"coins","int":-2147483648})")["ok"], true);
    EXPECT_EQ(ask(R"({"cmd":"setpref","key":"volume","float":0.1})")["ok"], true);
    EXPECT_EQ(ask(R"({"cmd":"setpref","key":"player","string":"Purchased"})")["ok"], true);
    EXPECT_EQ(prefs().getInt("coins"), INT32_MIN);
    EXPECT_FLOAT_EQ(prefs().getFloat("volume"), 0.1f);
    // The world's store lives in memory, and the answer says so.
    const std::string why = "this run keeps preferences in memory only";
    EXPECT_EQ(ask(R"({"cmd":"pref","key":"coins"})"), (json{{"ok", true},
                                                            {"exists", true},
                                                            {"type", "int"},
                                                            {"value", INT32_MIN},
                                                            {"saved", false},
                                                            {"memoryOnly", true},
                                                            {"why", why}}));
    // Widening 0.1f straight to a double gives about 0.1000000015, which is not equal to 0.1. The
    // answer therefore has to carry the short decimal form of the float.
    EXPECT_EQ(ask(R"({"cmd":"pref","key":"volume"})")["value"], 0.1);
    EXPECT_EQ(ask(R"({"cmd":"pref","key":"player"})")["value"], "Purchased");
    EXPECT_EQ(ask(R"({"cmd":"setpref","key":"coins","int":1})"),
              (json{{"ok", true}, {"saved", false}, {"memoryOnly", true}, {"why", why}}));
    // A key holds one type: writing another replaces it.
    ask(R"({"cmd":"setpref","key":"coins","string":"many"})");
    // The key held an int a moment ago, so this shows that the type goes along with the value.
    EXPECT_EQ(ask(R"({"cmd":"pref","key":"coins"})")["type"], "string");
}

TEST_F(Automation, EventsAndLogsAreThoseSinceThePreviousCall) {
    // Logged straight from the game's side, not through a command, so the driver must pick both up
    // from its own capture.
    Analytics::logEvent("GamePause");
    Log::warning("low fuel");
    EXPECT_EQ(ask(R"({"cmd":"events"})"), (json{{"ok", true}, {"events", {"GamePause"}}}));
    // Reading empties the list, so a second call with nothing new in between gets an empty list
    // and not the same events again.
    EXPECT_EQ(ask(R"({"cmd":"events"})")["events"], json::array());
    // The click logs the event at once, but the scene load and its log line need the step that
    // follows.
    ask(R"({"cmd":"click","name":"PlayBtn"})");
    ask(R"({"cmd":"step"})");
    EXPECT_EQ(ask(R"({"cmd":"events"})")["events"], (json{"MainMenu"}));

    // The driver captures from its creation on, before the fixture loaded the menu.
    json logs = ask(R"({"cmd":"logs"})")["lines"];
    // Events were read three times before this, and no log line was lost: the two lists are
    // emptied separately. Lines come in the order they were written, with their level.
    EXPECT_EQ(logs, (json{{{"level", "info"}, {"text", "scene loaded: Menu (0)"}},
                          {{"level", "warning"}, {"text", "low fuel"}},
                          {{"level", "info"}, {"text", "scene loaded: Next (1)"}}}));
    EXPECT_EQ(ask(R"({"cmd":"logs"})")["lines"], json::array());
}

// Input is fed before the frames run and is read after three of them, so anything that lasted for
// one frame only would be gone by then.
TEST_F(Automation, InputIsFedAndHeldUntilChanged) {
    ask(R"({"cmd":"key","name":"Escape","down":true})");
    ask(R"({"cmd":"mouse","button":1,"down":true,"x":100,"y":200})");
    ask(R"({"cmd":"axis","name":"Mouse X","value":-0.75})");
    // The second touch gives no phase and no movement: it counts as begun, and its finger number
    // is its place in the list.
    ask(R"({"cmd":"touch","touches":[{"x":10,"y":20,"dx":1,"dy":-2,"phase":"moved"},{"x":5,"y":6}]})");
    ask(R"({"cmd":"step","frames":3})");
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(100.0f, 200.0f));
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), -0.75f);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).position, glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(Input::getTouch(0).deltaPosition, glm::vec2(1.0f, -2.0f));
    // Still the phase that was sent, three frames later; a touch does not move on to another phase
    // by itself.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);

    ask(R"({"cmd":"key","name":"Escape","down":false})");
    // No x and y this time, so the button goes up and the pointer stays where it was.
    ask(R"({"cmd":"mouse","button":1,"down":false})");
    // The list replaces all current touches, so an empty one lifts every finger.
    ask(R"({"cmd":"touch","touches":[]})");
    EXPECT_FALSE(Input::getKey(KeyCode::Escape));
    EXPECT_FALSE(Input::getMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(100.0f, 200.0f));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Automation, MovePlacesObjectsInWorldSpace) {
    // Moves the parent away from the origin so that world and local positions differ. With Canvas
    // at x 10, a world x of 1 is a local x of -9.
    find("Canvas")->transform().setPosition({10.0f, 0.0f, 0.0f});
    json a = ask(R"({"cmd":"move","path":"Canvas/Title","position":[1,2,3],"euler":[0,90,0]})");
    EXPECT_EQ(a, (json{{"ok", true}, {"position", {1.0, 2.0, 3.0}}}));
    Transform& t = find("Title")->transform();
    EXPECT_NEAR(t.localPosition().x, -9.0f, 1e-5f);
    EXPECT_NEAR(t.eulerAngles().y, 90.0f, 1e-3f);
    // Inactive objects can be placed too, ready for when they show.
    EXPECT_EQ(ask(R"({"cmd":"move","name":"Hidden","position":[0,-1,0]})")["ok"], true);
    // Hidden is also a child of the moved Canvas, so reaching x 0 in the world means that the
    // parent's offset was taken out here too.
    EXPECT_EQ(find("Hidden")->transform().position(), glm::vec3(0.0f, -1.0f, 0.0f));
}

// Moving the transform alone would not be enough: physics keeps its own position for a body and
// would carry it on from the old place in the next step.
TEST_F(Automation, MoveTeleportsABodyThatPhysicsThenCarriesOn) {
    GameObject* truck = GameObject::create("Truck");
    truck->addComponent<BoxCollider>();
    auto* body = truck->addComponent<Rigidbody>();
    // Half a second of falling. Under earth gravity that is about 1.2 m, well past the 0.5 m the
    // next check asks for.
    frames(30);
    ASSERT_LT(truck->transform().position().y, -0.5f);  // falling
    EXPECT_EQ(ask(R"({"cmd":"move","name":"Truck","position":[5,100,0]})")["ok"], true);
    ask(R"({"cmd":"step"})");
    // The body went along: the next step starts from the new place, not from where it fell to.
    EXPECT_NEAR(truck->transform().position().x, 5.0f, 1e-3f);
    // The tolerance leaves room for one frame of falling: even at 5 m/s that is less than 0.1 m.
    EXPECT_NEAR(truck->transform().position().y, 100.0f, 0.5f);
    EXPECT_LT(body->velocity().y, 0.0f);
}

// After quit the driver goes on answering, but with errors, and it runs no more frames.
TEST_F(Automation, QuitEndsTheSession) {
    EXPECT_EQ(ask(R"({"cmd":"quit"})"), (json{{"ok", true}}));
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(ask(R"({"cmd":"step"})")["ok"], false);
    EXPECT_EQ(rt().time().frameCount, 0u);
}

// The answer to the click carries the quit flag, so the caller learns from that same answer that
// no further command will work. A plain quit command answers without the flag.
TEST_F(Automation, AGameThatQuitsSaysSoAndStops) {
    json a = ask(R"({"cmd":"click","name":"ExitBtn"})");
    EXPECT_EQ(a, (json{{"ok", true}, {"quit", true}}));
    EXPECT_TRUE(driver.finished());
}

TEST_F(Automation, RunAnswersEveryLineUntilQuit) {
    std::string big(300, 'x');
    // Seven lines go in: one ending in a carriage return, an empty one, one that is not JSON, one
    // over the limit, a step, the quit and a step after it. Up to and including quit each gets one
    // answer, so six come out.
    std::istringstream in("{\"cmd\":\"hello\"}\r\n\nnot json\n{\"cmd\":\"find\",\"name\":\"" + big +
                          "\"}\n{\"cmd\":\"step\",\"frames\":5}\n{\"cmd\":\"quit\"}\n{\"cmd\":\"step\"}\n");
    std::ostringstream out;
    AutomationOptions o;
    // The name of 300 letters alone breaks this limit, while the other lines are far below it.
    o.maxLineBytes = 200;
    AutomationDriver small(rt(), o);
    EXPECT_EQ(small.run(in, out), 0);
    std::vector<json> answers;
    std::istringstream lines(out.str());
    // Splitting the output by line and parsing each piece also checks that an answer never spans
    // two lines.
    for (std::string l; std::getline(lines, l);) answers.push_back(json::parse(l));
    ASSERT_EQ(answers.size(), 6u) << out.str();
    EXPECT_EQ(answers[0]["protocol"], 1);
    EXPECT_NE(answers[1]["error"].get<std::string>().find("empty line"), std::string::npos);
    EXPECT_NE(answers[2]["error"].get<std::string>().find("malformed JSON"), std::string::npos);
    // The long line is dropped as a whole and answered once; the step after it is read as a line
    // of its own.
    EXPECT_EQ(answers[3]["error"], "line longer than 200 bytes ignored");
    EXPECT_EQ(answers[4]["frame"], 5);
    EXPECT_EQ(answers[5], (json{{"ok", true}}));
    EXPECT_EQ(rt().time().frameCount, 5u);  // the step after quit was never read
}

// The last line counts even without a line end. Running out of input ends run() with 0, but it is
// not a quit, so finished() stays false.
TEST_F(Automation, RunEndsAtEndOfInputWithoutNewline) {
    std::istringstream in(R"({"cmd":"step","frames":2})");
    std::ostringstream out;
    EXPECT_EQ(driver.run(in, out), 0);
    EXPECT_EQ(json::parse(out.str())["frame"], 2);
    EXPECT_FALSE(driver.finished());
}

// A write the file refused must not be answered as saved.
TEST(AutomationSaves, SetprefSaysWhenTheValueDidNotReachTheFile) {
    // The directory and the disk are declared before the runtime and so are destroyed after it.
    // The store can still reach its file while the runtime shuts down.
    test::TempDir dir;
    test::FullDisk disk;
    RuntimeOptions options;
    // A store backed by a real file, since the in-memory store of the other tests can never answer
    // saved as true.
    options.store = SqlitePrefStore::open(dir.file("prefs.db"));
    Runtime rt(std::move(options));
    AutomationDriver driver(rt);
    auto ask = [&](std::string_view line) { return json::parse(driver.handleLine(line)); };

    // The first write goes through, so the later false is down to the full disk and not to the
    // setup.
    EXPECT_EQ(ask(R"({"cmd":"setpref","key":"coins","int":1})"), (json{{"ok", true}, {"saved", true}}));
    disk.setFull(true);
    json a = ask(R"({"cmd":"setpref","key":"coins","int":5000})");
    // The command itself worked, because the game now sees the new value. Whether it reached the
    // file is told apart by saved, pending and the reason in why.
    EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(a["saved"], false);
    EXPECT_EQ(a["pending"], true);
    EXPECT_NE(a["why"].get<std::string>().find("full"), std::string::npos) << a;
    a = ask(R"({"cmd":"pref","key":"coins"})");
    // Reads give the waiting 5000 and not the 1 that the file still holds.
    EXPECT_EQ(a["value"], 5000);
    EXPECT_EQ(a["pending"], true);

    disk.setFull(false);
    // Writing a different key once there is room again also carries the waiting coins value to the
    // file, as the next read shows.
    EXPECT_EQ(ask(R"({"cmd":"setpref","key":"gems","int":2})")["saved"], true);
    a = ask(R"({"cmd":"pref","key":"coins"})");
    EXPECT_EQ(a.contains("saved"), false) << "saved now, so nothing to say: " << a;
}

}  // namespace
}  // namespace br

namespace br {
namespace {

// Plays a steady tone, captures one second of the mix and checks the file and the measurements
// given with it. The tone is chosen so that the expected numbers are known beforehand.
TEST(AutomationListen, CapturesTheMixIntoAWavUnderTheDataDirectoryOnly) {
    test::TempDir dir;
    Runtime rt(dir.runtimeOptions());
    Log::setStderr(false);
    auto* s = GameObject::create("speaker")->addComponent<AudioSource>();
    // 22050 samples at 22050 Hz is one second, which holds 440 whole cycles of the tone. The end
    // therefore meets the start without a jump, and looping adds no click of its own.
    std::vector<float> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(6.2831853f * 440.0f * i / 22050.0f);
    s->setClip(AudioClip::create("tone", std::move(tone), 22050));
    // The clip is just as long as the capture, so it loops to keep the sound from running out
    // before the save.
    s->loop = true;
    s->play();
    AutomationDriver driver{rt};
    auto ask = [&](const json& c) { return json::parse(driver.handleLine(c.dump())); };

    EXPECT_FALSE(ask({{"cmd", "listen"}, {"save", "a.wav"}})["ok"]) << "nothing to save before a start";
    ASSERT_TRUE(ask({{"cmd", "listen"}, {"start", true}})["ok"]);
    // One second is 60 frames. At 48 kHz that gives 48000 stereo samples of 4 bytes, or 192000
    // bytes of sound, which the file size below relies on.
    ask({{"cmd", "wait"}, {"seconds", 1.0}});
    // A step up out of the directory, an absolute path, another file type and no name at all. None
    // of these refusals ends the capture, since the save after them still works.
    for (const char* bad : {"../a.wav", "/tmp/a.wav", "a.png", ""}) {
        json a = ask({{"cmd", "listen"}, {"save", bad}});
        EXPECT_FALSE(a["ok"]) << bad;
    }
    // A name with a folder in it is allowed as long as it stays below the data directory.
    json a = ask({{"cmd", "listen"}, {"save", "sound/a.wav"}});
    // The answer goes into the message in full, because the checks after this one read fields that
    // a refusal would not have.
    ASSERT_TRUE(a["ok"]) << a.dump();
    EXPECT_EQ(a["path"], dir.file("sound/a.wav"));
    EXPECT_NEAR(a["seconds"].get<double>(), 1.0, 0.02);
    EXPECT_EQ(a["clicksPerSecond"].get<double>(), 0.0);
    // Over whole cycles a sine averages to nothing, so a larger value would mean that the mix is
    // shifted off centre.
    EXPECT_LT(a["dc"].get<double>(), 0.001);
    // The tone's own peak is 0.5. The bound sits well below it, so the check tells sound from
    // silence without fixing the exact level of the mix.
    EXPECT_GT(a["peak"].get<double>(), 0.2);
    EXPECT_GT(a["lufs"].get<double>(), -30.0);
    // 44 bytes of header and 16-bit stereo at 48 kHz.
    EXPECT_EQ(std::filesystem::file_size(dir.file("sound/a.wav")), 44u + 48000u * 4u);
    EXPECT_FALSE(ask({{"cmd", "listen"}, {"save", "b.wav"}})["ok"]) << "the capture ended with the save";
}

}  // namespace
}  // namespace br
