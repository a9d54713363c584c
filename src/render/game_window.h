#pragma once
// The game's window: SDL2 video (plus audio and game controllers when available), an OpenGL 3.3 core
// context and a Dear ImGui context with its SDL2 and OpenGL3 backends. Everything it opens is closed in
// reverse order by the destructor, however far opening got.

#include <SDL.h>

#include <glm/glm.hpp>
#include <string>

namespace br {

struct GameWindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
};

class GameWindow {
  public:
    /// Opens the window; `ok()` tells whether all of it opened (the reason is logged when not).
    explicit GameWindow(const GameWindowOptions& options);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool ok() const { return ok_; }
    bool hasAudio() const { return audio_; }
    SDL_Window* sdl() const { return window_; }
    /// Window size in screen pixels (what input positions refer to).
    glm::vec2 size() const;
    /// Framebuffer size in pixels (what OpenGL draws).
    glm::ivec2 framebufferSize() const;
    /// Asks for vsync; returns whether the driver gave it.
    bool setVsync(bool on);
    void swap();
    /// The display's refresh rate in Hz, 0 when unknown.
    int refreshRate() const;

  private:
    bool open(const GameWindowOptions& o);

    bool ok_ = false;
    bool sdl_ = false, audio_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool imgui_ = false, imguiSdl_ = false, imguiGl_ = false;
};

/// True when SDL can open a window here; otherwise `why` says what is missing.
bool windowAvailable(std::string* why);

}  // namespace br
