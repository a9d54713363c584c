#include "app/automation_window.h"

#include <imgui_impl_sdl.h>

#include <vector>

#include "app/world_picture_setup.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/ui/input.h"
#include "render/game_window.h"
#include "render/presenter.h"
#include "render/screenshot.h"

namespace br {
namespace {

class WindowFrontEnd : public AutomationFrontEnd {
  public:
    WindowFrontEnd(Runtime& runtime, const WindowOptions& o)
        : runtime_(runtime), window_({o.width, o.height, o.fullscreen, true}) {}

    ~WindowFrontEnd() override {
        if (hook_) runtime_.removeHook(hook_);  // before the presenter it draws with goes
    }

    bool open() {
        if (!window_.ok()) return false;
        // The driver runs frames as fast as it can; waiting for the display would only slow it down.
        window_.setVsync(false);
        presenter_ = std::make_unique<Presenter>();
        if (presenter_->sceneReady()) prepareWorldPictures(runtime_.options().dataDir);
        hook_ = runtime_.addHook(Phase::Render, [this] {
            const glm::vec2 mouse = Input::mousePosition();
            presenter_->draw(window_.size(), window_.framebufferSize(), &mouse);
            drawn_ = true;
        });
        Input::setScreenSize(window_.size());
        Log::info("automation: in a window of " + std::to_string(static_cast<int>(window_.size().x)) + " x " +
                  std::to_string(static_cast<int>(window_.size().y)));
        return true;
    }

    void beforeFrame() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            // The player closing the window ends the session as the game's own exit would.
            if (e.type == SDL_QUIT) Application::quit();
        }
        // Positions of taps and touches refer to the window as it is now.
        Input::setScreenSize(window_.size());
    }

    void framesDone() override {
        if (!drawn_) return;
        // Kept before the swap, after which the back buffer is undefined: "screenshot" writes this frame.
        lastSize_ = window_.framebufferSize();
        last_ = readBackBuffer(lastSize_);
        window_.swap();
        drawn_ = false;
    }

    bool screenshot(const std::string& path, int& width, int& height, std::string& why) override {
        if (last_.empty()) {
            why = "no frame has been drawn yet: step a frame first";
            return false;
        }
        if (!writePng(path, last_, lastSize_)) {
            why = "cannot write " + path;
            return false;
        }
        width = lastSize_.x;
        height = lastSize_.y;
        return true;
    }

  private:
    Runtime& runtime_;
    GameWindow window_;
    std::unique_ptr<Presenter> presenter_;
    int hook_ = 0;
    bool drawn_ = false;
    std::vector<unsigned char> last_;
    glm::ivec2 lastSize_{0};
};

}  // namespace

std::unique_ptr<AutomationFrontEnd> openAutomationWindow(Runtime& runtime, const WindowOptions& options) {
    auto w = std::make_unique<WindowFrontEnd>(runtime, options);
    if (!w->open()) return nullptr;
    return w;
}

}  // namespace br
