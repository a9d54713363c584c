// The game's window in a web page: SDL2's canvas with a WebGL 2 (OpenGL ES 3.0) context. The page sizes
// the canvas with CSS; the window's size is that size in device pixels, so the game and its interface
// draw at the screen's own resolution (SDL scales mouse positions to it, touches are fractions).

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "render/game_window.h"

namespace br {
namespace {

// Above this many pixels on its longer side the canvas is drawn at a lower resolution and stretched:
// the finest phone screens would otherwise cost more fill than a phone's GPU has.
constexpr double kMaxCanvasSide = 2560.0;

glm::ivec2 canvasPixels() {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0.0)) ratio = 1.0;
    double side = std::max(w, h) * ratio;
    if (side > kMaxCanvasSide) ratio *= kMaxCanvasSide / side;
    return {std::max(64, static_cast<int>(std::lround(w * ratio))),
            std::max(64, static_cast<int>(std::lround(h * ratio)))};
}

}  // namespace

GameWindow::GameWindow(const GameWindowOptions& options) { ok_ = open(options); }

bool GameWindow::open(const GameWindowOptions&) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        Log::error(std::string("window: SDL cannot start: ") + SDL_GetError());
        return false;
    }
    sdl_ = true;
    audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audio_) Log::warning(std::string("audio: SDL audio cannot start: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The page has usually made this context already, while the module downloaded (web/backroad.js):
    // the canvas's size and these attributes must stay the same there.
    glm::ivec2 px = canvasPixels();
    window_ = SDL_CreateWindow("Backroad", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, px.x, px.y,
                               SDL_WINDOW_OPENGL);
    if (!window_) {
        Log::error(std::string("window: cannot open a canvas: ") + SDL_GetError());
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        Log::error(std::string("window: no WebGL 2 context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    imguiGl_ = ImGui_ImplOpenGL3_Init("#version 300 es");
    if (!imguiSdl_ || !imguiGl_) {
        Log::error("window: the interface renderer cannot start");
        return false;
    }
    return true;
}

GameWindow::~GameWindow() {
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

glm::ivec2 GameWindow::framebufferSize() const {
    int x = 0, y = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &x, &y);
    return {x, y};
}

bool GameWindow::setVsync(bool) { return true; }  // the browser paces frames to the display

void GameWindow::swap() {
    // The page shows what was drawn when the frame callback returns; follow the canvas's CSS size
    // (a turned phone, a resized tab) for the next frame.
    glm::ivec2 px = canvasPixels();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (window_ && (px.x != w || px.y != h)) SDL_SetWindowSize(window_, px.x, px.y);
}

int GameWindow::refreshRate() const { return 0; }

bool windowAvailable(std::string* why) {
    if (why) why->clear();
    return true;
}

}  // namespace br
