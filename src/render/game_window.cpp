/*
 * Opens SDL, the window, its OpenGL context and Dear ImGui in one pass, recording each step in a
 * flag or pointer. open stops at the first failure, except that missing audio only logs a warning,
 * and the destructor reads the same record to undo just the steps that succeeded. The other
 * methods check the window or context pointer first, so they can also be called after a failed
 * opening.
 */
#include "render/game_window.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

namespace br {
namespace {

// The GL library loads its driver on demand and unloads it again when SDL closes the window. Keep the
// driver modules (Mesa's DRI driver and GL vendor library) for the life of the process: the driver then
// stays put across windows, and what it keeps until exit stays reachable instead of turning into
// unattributable "leaks" of an unloaded module under the leak checker.
void pinDriverModules() {
    std::vector<std::string> names;
    // The walk only copies names, and the modules are opened after it has ended. Returning 0 from
    // the callback keeps the walk going to the next module.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos || name.find("_mesa") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD finds a module only if it is already loaded, and RTLD_NODELETE marks it as never
    // to be unloaded, so the returned handle need not be kept.
    for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

GameWindow::GameWindow(const GameWindowOptions& options) { ok_ = open(options); }

bool GameWindow::open(const GameWindowOptions& o) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        Log::error(std::string("window: SDL cannot start: ") + SDL_GetError());
        return false;
    }
    sdl_ = true;
    // Started apart from video: as one more flag of SDL_Init above, a machine without sound would
    // fail the whole call and get no window.
    audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audio_) Log::warning(std::string("audio: SDL audio cannot start: ") + SDL_GetError());
    // These attributes must be set before SDL_CreateWindow and SDL_GL_CreateContext, which read
    // them; set later, they would not affect this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Keeps odd sizes usable: a width of 0 opens as 64, one of 20000 as 16384.
    int w = std::clamp(o.width, 64, 16384), h = std::clamp(o.height, 64, 16384);
    window_ = SDL_CreateWindow("Backroad", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        Log::error(std::string("window: cannot open a window: ") + SDL_GetError());
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        Log::error(std::string("window: no OpenGL 3.3 context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // Has to follow the creation of the context, since the driver modules are loaded on demand and
    // the walk sees only what is loaded by then.
    pinDriverModules();
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the interface layout is worth saving
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    imguiGl_ = ImGui_ImplOpenGL3_Init("#version 330");
    if (!imguiSdl_ || !imguiGl_) {
        Log::error("window: the interface renderer cannot start");
        return false;
    }
    return true;
}

GameWindow::~GameWindow() {
    // The order matters: the OpenGL3 backend deletes its GL objects and so needs the context
    // alive, and both backends keep their state in the ImGui context destroyed after them.
    if (imguiGl_) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl_) ImGui_ImplSDL2_Shutdown();
    if (imgui_) ImGui::DestroyContext();
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_) SDL_Quit();
}

glm::vec2 GameWindow::size() const {
    int x = 0, y = 0;
    if (window_) SDL_GetWindowSize(window_, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Differs from size() on high-density displays: a 1280 x 720 window at scale 2 can have a 2560 x
// 1440 framebuffer. Without a window both are 0.
glm::ivec2 GameWindow::framebufferSize() const {
    int x = 0, y = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &x, &y);
    return {x, y};
}

bool GameWindow::setVsync(bool on) {
    if (!gl_) return false;
    // If the driver refuses an interval of 1, control falls through to switching vsync off, so
    // false means frames are not synchronised, whether asked for or not.
    if (on && SDL_GL_SetSwapInterval(1) == 0) return true;
    SDL_GL_SetSwapInterval(0);
    return false;
}

void GameWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

int GameWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    if (!window_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

// A probe that starts SDL video and shuts it down again. It ends in SDL_Quit, which closes every
// SDL subsystem, so call it before a GameWindow is opened, not while one exists.
bool windowAvailable(std::string* why) {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    // The offscreen driver needs no display server (tests and screenshots can use it).
    bool offscreen = driver && SDL_strcmp(driver, "offscreen") == 0;
    if ((!x11 || !*x11) && (!wayland || !*wayland) && !offscreen) {
        if (why) *why = "no display ($DISPLAY and $WAYLAND_DISPLAY are not set)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = std::string("no display (") + SDL_GetError() + ")";
        SDL_Quit();
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return true;
}

}  // namespace br
