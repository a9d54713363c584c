#include "app/window_runner.h"

#include <imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/world_picture_setup.h"
#include "platform/audio/audio_system.h"
#include "platform/core/find.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/ui/widgets.h"
#include "render/game_window.h"
#include "render/gl.h"
#include "render/presenter.h"
#include "render/screenshot.h"
#include "render/sdl_audio_device.h"
#include "render/sdl_input.h"

namespace br {
namespace {

using Clock = std::chrono::steady_clock;

// When neither vsync nor the game sets a rate, do not spin the CPU.
constexpr int kFallbackFrameRate = 60;

std::string sizeText(glm::vec2 s) {
    return std::to_string(static_cast<int>(s.x)) + " x " + std::to_string(static_cast<int>(s.y));
}

// Seconds a scripted click waits for its button before the run gives up; an optional click ("NAME?",
// for what may or may not appear, such as an ad) is skipped after the shorter wait.
constexpr double kClickPatience = 60.0;
constexpr double kOptionalClickPatience = 6.0;

// Scripted clicks (--click): each waits until its button is drawn on top and can be pressed, then
// becomes a mouse press and release at the button's centre, queued as SDL events so that it takes the
// player's path through SdlInput and the WidgetLayer.
class ClickScript {
  public:
    ClickScript(const std::vector<std::string>& names, int every)
        : names_(names), every_(std::max(every, 1)) {}

    bool done() const { return next_ >= names_.size(); }
    /// The frame of the last click made (0 before any).
    int lastFrame() const { return lastFrame_; }
    /// Called at the start of each frame; false when a button did not show up in time.
    bool step(int frame, glm::vec2 screen, const WidgetLayer& widgets) {
        if (done() || frame - lastFrame_ < every_) return true;
        const bool optional = names_[next_].size() > 1 && names_[next_].back() == '?';
        const std::string name = optional ? names_[next_].substr(0, names_[next_].size() - 1) : names_[next_];
        if (!waiting_) waitingSince_ = Clock::now(), waiting_ = true;
        glm::vec2 at;
        if (!ready(name, screen, widgets, at)) {
            const double patience = optional ? kOptionalClickPatience : kClickPatience;
            if (std::chrono::duration<double>(Clock::now() - waitingSince_).count() < patience) return true;
            if (optional) {
                Log::info("window: --click " + name + "?: not shown; skipped");
                ++next_;
                waiting_ = false;
                return true;
            }
            Log::error("window: --click " + name + ": not on screen after " +
                       std::to_string(static_cast<int>(kClickPatience)) + " s");
            return false;
        }
        push(at, screen);
        Log::info("window: clicking " + name + " at (" + std::to_string(static_cast<int>(at.x)) + ", " +
                  std::to_string(static_cast<int>(screen.y - at.y)) + ")");
        ++next_;
        lastFrame_ = frame;
        waiting_ = false;
        return true;
    }

  private:
    // Drawn on top at its centre (a button) or at least on screen (any other widget).
    static bool ready(const std::string& name, glm::vec2 screen, const WidgetLayer& widgets, glm::vec2& at) {
        GameObject* g = GameObject::find(name);
        auto* layout = g ? g->getComponent<RectLayout>() : nullptr;
        if (!layout) return false;
        at = layout->screenRect(screen).center();
        auto* b = g->getComponent<Button>();
        return !b || (b->interactable && b->isActiveAndEnabled() && widgets.buttonAt(at) == b);
    }
    static void push(glm::vec2 at, glm::vec2 screen) {
        int x = static_cast<int>(at.x), y = static_cast<int>(screen.y - at.y);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            e = SDL_Event{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }

    const std::vector<std::string>& names_;
    int every_;
    size_t next_ = 0;
    int lastFrame_ = 0;
    bool waiting_ = false;
    Clock::time_point waitingSince_;
};

// The time each frame kept the loop busy (input, tick, drawing and the swap, without the wait for the
// next frame), past the first frames that compile shaders and upload meshes.
class BusyTime {
  public:
    void add(Clock::duration d, int frame) {
        if (frame <= kWarmUp) return;
        total_ += std::chrono::duration<double, std::milli>(d).count();
        ++count_;
    }
    std::string summary() const {
        if (count_ == 0) return "no frame time measured";
        char text[96];
        std::snprintf(text, sizeof text, "mean frame time %.2f ms over %d frames", total_ / count_, count_);
        return text;
    }

  private:
    static constexpr int kWarmUp = 10;
    double total_ = 0.0;
    int count_ = 0;
};

// The mean time of each pass of the 3D scene over the frames BusyTime counts (with --pass-times).
class PassTimes {
  public:
    void add(const SceneRenderer::Stats& stats, int frame) {
        if (frame <= kWarmUp) return;
        for (size_t i = 0; i < total_.size(); ++i) total_[i] += stats.passMs[i];
        ++count_;
    }
    std::string summary() const {
        std::string text = "pass times (ms a frame):";
        for (size_t i = 0; i < total_.size(); ++i) {
            char part[48];
            std::snprintf(part, sizeof part, " %s %.2f", SceneRenderer::passName(static_cast<int>(i)),
                          count_ ? total_[i] / count_ : 0.0);
            text += part;
        }
        return text;
    }

  private:
    static constexpr int kWarmUp = 10;
    std::array<double, SceneRenderer::kPassCount> total_{};
    int count_ = 0;
};

bool writeLayout(const std::string& path, glm::vec2 screen) {
    nlohmann::ordered_json widgets = nlohmann::ordered_json::array();
    forEachObject([&](GameObject* g) {
        auto* layout = g->activeInHierarchy() ? g->getComponent<RectLayout>() : nullptr;
        if (!layout) return;
        RectLayout::Rect r = layout->screenRect(screen);
        nlohmann::ordered_json w;
        w["name"] = g->name();
        w["path"] = g->path();
        w["rect"] = {r.min.x, screen.y - r.max.y, r.max.x, screen.y - r.min.y};
        if (auto* t = g->getComponent<Text>(); t && t->enabled()) w["text"] = t->text();
        widgets.push_back(std::move(w));
    });
    std::ofstream out(path, std::ios::trunc);
    out << nlohmann::ordered_json{{"width", screen.x}, {"height", screen.y}, {"widgets", widgets}}.dump(1)
        << "\n";
    out.close();
    if (!out) {
        Log::error("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace

bool canOpenWindow(std::string* why) { return windowAvailable(why); }

int runWindow(Runtime& runtime, const WindowOptions& options) {
    GameWindow window({options.width, options.height, options.fullscreen, true});
    if (!window.ok()) return 1;
    const bool shooting = !options.screenshot.empty();
    const int framesToShoot = std::max(options.frames, 1);
    // Vsync paces the loop where the driver has it (a screenshot run keeps the game's own pace instead:
    // its frames then take the same time wherever it runs).
    const bool vsync = window.setVsync(options.vsync && !shooting);

    int exitCode = 0;
    Presenter presenter;
    if (!presenter.sceneReady()) Log::warning("window: 3D drawing is off; only the interface is drawn");
    // The window holds 60 frames a second; a screenshot run draws at full resolution unless told.
    presenter.setFrameBudget(1.0 / 60.0);
    if (options.renderScale > 0.0f)
        presenter.renderScale().pin(options.renderScale);
    else if (shooting)
        presenter.renderScale().pin(1.0f);
    presenter.timePasses(options.passTimes);
    PassTimes passTimes;
    // The mode tiles and level panels show the worlds (without 3D drawing, their placeholders).
    if (presenter.sceneReady()) prepareWorldPictures(runtime.options().dataDir);
    SdlInput input(presenter.widgets());
    std::unique_ptr<SdlAudioDevice> audio;
    if (window.hasAudio()) audio = std::make_unique<SdlAudioDevice>();

    // The window draws in the frame's render phase: after late update and before the frame's destroys
    // and scene load, so what is drawn is what the game's code left this frame.
    struct HookGuard {
        Runtime& runtime;
        int id;
        ~HookGuard() { runtime.removeHook(id); }  // before the presenter it draws with goes
    } hook{runtime, runtime.addHook(Phase::Render, [&] {
               presenter.draw(window.size(), window.framebufferSize(), input.mousePosition());
           })};
    Log::info("window: playing at " + sizeText(window.size()) + (vsync ? " with vsync" : " without vsync"));

    /*
     * One pass of the loop:
     *   1. measure the real time since the previous frame began
     *   2. scripted clicks queue their events; SDL events -> ImGui, and -> SdlInput (presses on
     *      buttons click them and stop there)
     *   3. SdlInput -> Input
     *   4. the runtime's tick; its render phase draws the frame
     *   5. the game's voices -> the audio device's queue
     *   6. screenshot (and stop), or swap; then wait out the rest of the frame when vsync does not
     */
    ClickScript clicks(options.clicks, options.clickEvery);
    BusyTime busy;
    const int refresh = window.refreshRate();
    Clock::time_point last = Clock::now();
    double played = 0.0;
    for (int frame = 1;; ++frame) {
        Clock::time_point start = Clock::now();
        double dt = frame == 1                ? 0.0
                    : options.fixedStep > 0.0 ? options.fixedStep
                                              : std::chrono::duration<double>(start - last).count();
        last = start;
        played += dt;
        if (options.seconds && played >= *options.seconds && !shooting) {
            Log::info("window: stopped after " + std::to_string(frame - 1) + " frames");
            break;
        }

        input.beginFrame();
        glm::vec2 screen = window.size();
        if (!clicks.step(frame, screen, presenter.widgets())) {
            exitCode = 1;
            break;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            input.handle(e, screen);
        }
        if (input.closeRequested() || (options.interrupted && options.interrupted->load())) break;
        input.apply(screen);

        runtime.tick(dt);
        if (audio) audio->update(AudioSystem::get().voices(), dt);

        if (shooting && clicks.done() && frame - clicks.lastFrame() >= framesToShoot) {
            glFinish();
            busy.add(Clock::now() - start, frame);
            passTimes.add(presenter.sceneStats(), frame);
            const auto& stats = presenter.sceneStats();
            Log::info("window: " + busy.summary() + ", " + std::to_string(stats.drawCalls) +
                      " draw calls in the last frame, 3D at " + sizeText(glm::vec2(stats.drawnSize)) + "; " +
                      std::to_string(stats.chunksDrawn) + " ground chunks drawn, " +
                      std::to_string(stats.chunksCulled) + " culled; " + std::to_string(stats.props) +
                      " props drawn, " + std::to_string(stats.propCellsCulled) + " prop cells culled");
            if (options.passTimes) Log::info("window: " + passTimes.summary());
            if (!writeScreenshot(options.screenshot, window.framebufferSize(), options.shrink)) exitCode = 1;
            if (!options.layout.empty() && !writeLayout(options.layout, screen)) exitCode = 1;
            break;
        }
        window.swap();
        busy.add(Clock::now() - start, frame);
        passTimes.add(presenter.sceneStats(), frame);
        presenter.renderScale().frame(std::chrono::duration<double>(Clock::now() - start).count());
        if (Application::quitRequested()) break;

        // Fixed steps in a screenshot run: nobody watches, so nothing to wait for.
        if (shooting && options.fixedStep > 0.0) continue;
        // Vsync already holds the loop to the display; wait only when the game asks for less than that.
        int target = Application::targetFrameRate();
        if (target <= 0 && !vsync) target = kFallbackFrameRate;
        if (vsync && (target <= 0 || refresh <= 0 || target >= refresh - 1)) target = 0;
        if (target > 0)
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(1.0 / target)));
    }
    return exitCode;
}

}  // namespace br
