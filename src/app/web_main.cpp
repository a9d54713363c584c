// backroad in a web page: the window front end's frame, run once per animation frame of the browser.
//
// Start-up waits for the saves: /data is kept in the browser's IndexedDB, and the game opens its store
// only once the page has copied it back into memory. The start then runs in parts across the first
// frames (content files, the canvas's context, the drawing, fonts, input, sound), so that the page
// never stops answering for long. After every frame that wrote to /data, and when
// the page is hidden, /data is written back to IndexedDB.

#include <emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <spawn.h>

#include <cerrno>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "platform/audio/audio_system.h"
#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/services/application.h"
#include "platform/store/pref_store.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/car_input.h"
#include "render/game_window.h"
#include "render/presenter.h"
#include "render/sdl_audio_device.h"
#include "render/sdl_input.h"

namespace br {
namespace {

constexpr const char* kDataDir = "/data";

using Clock = std::chrono::steady_clock;

// Sideways tilt from the device's motion sensor, in g along the screen's own x axis, as the tilt
// steering reads it ("Acceleration X": positive with the right edge down).
struct Tilt {
    bool seen = false;
    double x = 0.0, y = 0.0;
};
Tilt g_tilt;

EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    g_tilt.seen = true;
    g_tilt.x = e->accelerationIncludingGravityX;
    g_tilt.y = e->accelerationIncludingGravityY;
    return EM_FALSE;
}

float screenTilt() {
    // This toolchain's orientation status reports -1 for the angle in today's browsers: ask the page.
    // clang-format off
    const int angle = EM_ASM_INT({
        const o = screen.orientation;
        return o && typeof o.angle === "number" ? o.angle : (typeof window.orientation === "number" ? window.orientation : 0);
    });
    // clang-format on
    // The sensor reads along the device's axes; the screen turns with the phone.
    double x = g_tilt.x;
    switch (((angle % 360) + 360) % 360) {
        case 90:
            x = g_tilt.y;
            break;
        case 180:
            x = -g_tilt.x;
            break;
        case 270:
            x = -g_tilt.y;
            break;
        default:
            break;
    }
    // The sensor reports the push that holds the phone up (against gravity); the game wants gravity's
    // direction, in g.
    return static_cast<float>(-x / 9.80665);
}

// Whether the player has pressed, tapped or typed in the page yet (a browser that cannot tell: yes).
bool playerHasTouched() {
    return EM_ASM_INT({
               const a = navigator.userActivation;
               return !a || a.hasBeenActive ? 1 : 0;
           }) != 0;
}

// Links open in a new tab of the browser, with no way back into the game's page.
bool openInNewTab(std::string_view url) {
    std::string u(url);
    // clang-format off
    return EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") !== undefined ? 1 : 0; },
                      u.c_str()) != 0;
    // clang-format on
}

class WebGame {
  public:
    enum class Start { More, Done, Failed };

    WebGame() {
        RuntimeOptions ro;
        ro.dataDir = kDataDir;
        ro.platform = "desktop";
        gameStart_ = std::make_unique<GameStart>(std::move(ro));
    }

    /// The next part of the start; the page draws and answers the player between parts. The game's own
    /// start comes first, then SDL, the window on the canvas's context, the drawing, the interface's
    /// fonts and shaders and input; then the first frame is played, and the last part shows it.
    Start start() {
        if (gameStart_) {
            if (!gameStart_->step()) {
                runtime_ = gameStart_->take();
                gameStart_.reset();
                Application::setUrlOpener(openInNewTab);
            }
            return Start::More;
        }
        switch (startPart_++) {
            case 0:
                // SDL's own start, a part of its own: the window's start below finds it done, or
                // reports why it cannot be (the window's close ends it).
                SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
                return Start::More;
            case 1:
                window_ = std::make_unique<GameWindow>(GameWindowOptions{});
                return window_->ok() ? Start::More : Start::Failed;
            case 2:
                presenter_ = std::make_unique<Presenter>();
                if (!presenter_->sceneReady())
                    Log::warning("window: 3D drawing is off; only the interface is drawn");
                // A phone's browser holds 30 frames a second at least; the 3D scene's resolution gives way
                // first.
                presenter_->setFrameBudget(1.0 / 30.0);
                // The canvas keeps showing its last frame: a screen that stands still (the splash, a
                // menu) is not drawn again, and the page's thread rests.
                presenter_->setSkipUnchanged(true);
                hook_ = runtime_->addHook(Phase::Render, [this] {
                    presenter_->draw(window_->size(), window_->framebufferSize(), input_->mousePosition());
                });
                return Start::More;
            case 3:
                // The interface's font atlas, which the first frame would otherwise rasterise...
                ImGui::GetIO().Fonts->Build();
                return Start::More;
            case 4:
                // ...and its shaders and font texture.
                ImGui_ImplOpenGL3_CreateDeviceObjects();
                return Start::More;
            case 5:
                input_ = std::make_unique<SdlInput>(presenter_->widgets());
                emscripten_set_devicemotion_callback(nullptr, EM_FALSE, onMotion);
                return Start::More;
            case 6: {
                last_ = Clock::now();
                glm::vec2 s = window_->size();
                Log::info("window: playing in the page at " + std::to_string(static_cast<int>(s.x)) + " x " +
                          std::to_string(static_cast<int>(s.y)));
                frame();
                return Start::More;
            }
            default:
                // The page takes its loading screen away from the first frame in a task of its own.
                return Start::Done;
        }
    }

    ~WebGame() {
        if (runtime_ && hook_) runtime_->removeHook(hook_);
    }

    /// One frame: SDL events -> ImGui and Input, the runtime's tick (which draws), the sound, the saves.
    void frame() {
        Clock::time_point now = Clock::now();
        // A tab in the background gets no frames; do not let the game catch up on the whole pause.
        const double took = std::chrono::duration<double>(now - last_).count();
        double dt = std::min(took, 0.25);
        last_ = now;
        // The browser's frames come at its own pace; the time between them is what the player sees.
        if (frames_ > 0) presenter_->renderScale().frame(took);
        input_->beginFrame();
        glm::vec2 screen = window_->size();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            input_->handle(e, screen);
        }
        input_->apply(screen);
        if (g_tilt.seen) Input::setAxis("Acceleration X", screenTilt());
        // A page's sound starts only once the player has touched it; its device (the costliest part
        // of the start) is opened then, not while the page loads.
        if (!audio_ && window_->hasAudio() && playerHasTouched()) audio_ = std::make_unique<SdlAudioDevice>();
        runtime_->tick(dt);
        if (audio_) audio_->update(AudioSystem::get().voices(), dt);
        window_->swap();
        ++frames_;
        // The writes of a frame are one burst: they go to IndexedDB together.
        if (EM_ASM_INT({
                const w = !!Module.backroadWritten;
                Module.backroadWritten = false;
                return w;
            }))
            syncSaves();
    }

    /// Writes /data to IndexedDB; a write asked for while one runs follows it.
    static void syncSaves() {
        // clang-format off
        EM_ASM({
            const s = Module.backroadSync || (Module.backroadSync = {running: false, again: false});
            const run = () => {
                s.running = true;
                FS.syncfs(false, err => {
                    s.running = false;
                    if (err) console.error("saves: cannot write to IndexedDB: " + err);
                    if (s.again) { s.again = false; run(); }
                    else if (Module.onSavesSynced) Module.onSavesSynced(!err);
                });
            };
            if (s.running) s.again = true; else run();
        });
        // clang-format on
    }

    uint64_t frames() const { return frames_; }
    float renderScale() { return presenter_->renderScale().scale(); }

    /// Where widget `name` is drawn, as JSON in the page's CSS pixels from the top-left
    /// ({"x","y","w","h"} of its rect, "tappable": a button on top at its centre that takes a press),
    /// or "null" when no active widget has that name.
    std::string widgetJson(const std::string& name) const {
        GameObject* g = GameObject::find(name);
        auto* layout = g && g->activeInHierarchy() ? g->getComponent<RectLayout>() : nullptr;
        if (!layout) return "null";
        glm::vec2 screen = window_->size();
        RectLayout::Rect r = layout->screenRect(screen);
        auto* b = g->getComponent<Button>();
        bool tappable = b && b->interactable && b->isActiveAndEnabled() &&
                        presenter_->widgets().buttonAt(r.center()) == b;
        double css = cssPerPixel();
        auto num = [&](float v) { return std::to_string(v * css); };
        return "{\"x\":" + num(r.min.x) + ",\"y\":" + num(screen.y - r.max.y) +
               ",\"w\":" + num(r.extent().x) + ",\"h\":" + num(r.extent().y) +
               ",\"tappable\":" + (tappable ? "true" : "false") + "}";
    }

  private:
    double cssPerPixel() const {
        double w = 0.0, h = 0.0;
        emscripten_get_element_css_size("#canvas", &w, &h);
        glm::vec2 s = window_->size();
        return s.x > 0.0f ? w / s.x : 1.0;
    }

    std::unique_ptr<GameStart> gameStart_;
    int startPart_ = 0;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<SdlAudioDevice> audio_;
    int hook_ = 0;
    Clock::time_point last_;
    uint64_t frames_ = 0;
};

std::unique_ptr<WebGame> g_game;
bool g_started = false;
bool g_savesLoaded = false;
bool g_failed = false;
bool g_unseen = false;

/// The game once its start is done (null before).
WebGame* running() { return g_started ? g_game.get() : nullptr; }

// The start's parts run one to a task of the page's own (the main loop's "set immediate" timing,
// which asks for the next call at once instead of at the next frame), so that none holds the page
// longer than it must and the page answers the player between them; then frames follow the display.
void mainLoop() {
    if (g_failed || !g_savesLoaded) return;
    if (!g_game) g_game = std::make_unique<WebGame>();
    if (!g_started) {
        const double t0 = emscripten_get_now();
        const WebGame::Start s = g_game->start();
        // What each part took, for the browser test's figures.
        EM_ASM(
            {
                (Module.backroadMarks.startParts = Module.backroadMarks.startParts || []).push([
                    Math.round($0), Math.round($1)
                ]);
            },
            t0, emscripten_get_now() - t0);
        if (s == WebGame::Start::More) return;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
        if (s == WebGame::Start::Failed) {
            g_failed = true;
            EM_ASM(if (Module.onGameFailed) Module.onGameFailed(););
        } else {
            g_started = true;
            EM_ASM(if (Module.onGameStarted) Module.onGameStarted(););
        }
        return;
    }
    // Nobody sees the frame (the page upright behind its turn-your-phone screen): none is drawn.
    if (g_unseen) return;
    g_game->frame();
}

}  // namespace
}  // namespace br

extern "C" {

void backroad_web_helpers();

/// A page cannot start programs; the desktop's link opener is replaced above and never gets here.
int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                 char* const[], char* const[]) {
    return ENOSYS;
}

/// Called by the page once IndexedDB's copy of /data is in memory (or could not be read).
EMSCRIPTEN_KEEPALIVE void backroad_saves_loaded(int ok) {
    if (!ok) br::Log::warning("saves: IndexedDB cannot be read; progress starts afresh in this page");
    br::g_savesLoaded = true;
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

/// Called by the page when it is hidden or closed: what the game acknowledged goes to IndexedDB now.
EMSCRIPTEN_KEEPALIVE void backroad_flush_saves() { br::WebGame::syncSaves(); }

/// Called by the page when the game cannot be seen (0: the page hidden, or the turn-your-phone screen
/// over it) or shows again (1): unseen, the game has lost its focus, as a phone app in the background
/// does (time, physics and sound stand until it shows again), draws no frames, and its saves go to
/// IndexedDB. (The window's focus events already tell the game it came back.)
EMSCRIPTEN_KEEPALIVE void backroad_page_shown(int shown) {
    bool& hidden = br::g_unseen;
    if (!br::running() || (shown != 0) != hidden) return;
    hidden = shown == 0;
    if (hidden) {
        br::Application::loseFocus(br::FocusReason::Background);
        br::WebGame::syncSaves();
    } else {
        br::Application::regainFocus(br::FocusReason::Background);
    }
}

// What the page (and the browser test) can ask of a running game. Strings stay valid until the next call.

/// The loaded scene's name; empty before the game runs.
EMSCRIPTEN_KEEPALIVE const char* backroad_scene() {
    static std::string name;
    name = br::running() ? br::SceneManager::get().activeScene().name() : "";
    return name.c_str();
}

/// Seconds of game time so far (it stands while the game is paused or has lost its focus).
EMSCRIPTEN_KEEPALIVE double backroad_game_time() { return br::running() ? br::Time::time() : 0.0; }

/// The steering input of the vehicle the player drives (-1 left .. 1 right; 0 without one).
EMSCRIPTEN_KEEPALIVE double backroad_steer() {
    auto* in = br::running() ? br::findObjectOfType<br::CarInput>() : nullptr;
    auto* car = in ? in->gameObject()->getComponent<br::CarController>() : nullptr;
    return car ? static_cast<double>(car->steerInput) : 0.0;
}

/// The named input axis as the game reads it this frame (e.g. "Acceleration X", the tilt in g).
EMSCRIPTEN_KEEPALIVE double backroad_axis(const char* name) {
    return br::running() && name ? static_cast<double>(br::Input::getAxis(name)) : 0.0;
}

/// The share of the screen's resolution the 3D scene is drawn at now.
EMSCRIPTEN_KEEPALIVE double backroad_render_scale() {
    return br::running() ? static_cast<double>(br::running()->renderScale()) : 0.0;
}

/// Frames played so far.
EMSCRIPTEN_KEEPALIVE double backroad_frames() {
    return br::running() ? static_cast<double>(br::running()->frames()) : 0.0;
}

/// The preference `key` as text ("" when it is not set or not a text).
EMSCRIPTEN_KEEPALIVE const char* backroad_pref_text(const char* key) {
    static std::string value;
    br::Runtime* r = br::Runtime::currentOrNull();
    value = r && key ? r->prefs().getString(key, "") : "";
    return value.c_str();
}

/// Where a widget is drawn (see WebGame::widgetJson).
EMSCRIPTEN_KEEPALIVE const char* backroad_widget(const char* name) {
    static std::string json;
    json = br::running() && name ? br::running()->widgetJson(name) : "null";
    return json.c_str();
}
}

int main() {
    backroad_web_helpers();  // brings in the JavaScript helpers SDL's audio driver needs (web/library.js)
    // The in-memory file system leaves a file's time alone when it is written to, and IndexedDB's copy
    // only takes files whose time changed: stamp every write below /data with a later time and note it.
    // clang-format off
    EM_ASM({
        const dir = UTF8ToString($0);
        FS.mkdir(dir);
        FS.mount(IDBFS, {}, dir);
        const ops = MEMFS.ops_table.file.stream;
        const write = ops.write;
        ops.write = function(stream) {
            const n = write.apply(this, arguments);
            if (n > 0 && stream.node.mount.type === IDBFS) {
                stream.node.timestamp = Math.max(Date.now(), stream.node.timestamp + 1);
                Module.backroadWritten = true;
            }
            return n;
        };
        FS.syncfs(true, err => {
            if (err) console.error("saves: cannot read IndexedDB: " + err);
            Module.ccall("backroad_saves_loaded", null, ["number"], [err ? 0 : 1]);
        });
    }, br::kDataDir);
    // clang-format on
    emscripten_set_main_loop(br::mainLoop, 0, 0);
    return 0;
}
