#pragma once
// Maps SDL2 events to the game's Input: keyboard (arrows or WASD drive, Space is the handbrake, Escape
// the back key), mouse (buttons, position, the "Mouse X", "Mouse Y" and "Mouse ScrollWheel" axes), game
// controllers (left stick and d-pad steer, triggers drive and brake, A or the left shoulder is the
// handbrake, B or Back the back key, Start is Return) and touch. The axes "Horizontal", "Vertical" and
// "Handbrake" carry keyboard and controllers together. Presses that land on a button go to the
// WidgetLayer and never reach Input.
//
// Per frame: beginFrame(), handle() every event, then apply() before the runtime's tick.

#include <SDL.h>

#include <array>
#include <glm/glm.hpp>
#include <map>

#include "platform/ui/input.h"

namespace br {

class WidgetLayer;

/// SDL scancode -> KeyCode (None for keys the game does not know).
KeyCode keyFromScancode(SDL_Scancode sc);

class SdlInput {
  public:
    explicit SdlInput(WidgetLayer& widgets) : widgets_(widgets) {}
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Starts a frame: releases presses that were let go during the previous frame and clears deltas.
    void beginFrame();
    /// Takes one event. `screen` is the window size in pixels.
    void handle(const SDL_Event& e, glm::vec2 screen);
    /// Writes this frame's state into Input.
    void apply(glm::vec2 screen);

    /// Mouse position (origin bottom-left) while the mouse is in the window.
    const glm::vec2* mousePosition() const { return mouseInside_ ? &mouse_ : nullptr; }
    bool closeRequested() const { return close_; }

    /// Pointer ids shared with the WidgetLayer: mouse buttons are negative, fingers from 1 up.
    static int mousePointer(int button) { return -1 - button; }

  private:
    // A press held for at least one frame even when released within it, so "down" is never missed.
    struct Latch {
        bool down = false;
        bool releaseNext = false;
        bool pressedThisFrame = false;
        void press() { down = true, releaseNext = false, pressedThisFrame = true; }
        void release() {
            if (pressedThisFrame)
                releaseNext = true;
            else
                down = false;
        }
        void nextFrame() {
            if (releaseNext) down = false;
            releaseNext = pressedThisFrame = false;
        }
    };
    struct Finger {
        int pointer = 0;
        glm::vec2 position{0.0f};
        glm::vec2 delta{0.0f};
        bool began = true;
        bool ended = false;
        bool ownedByUi = false;
    };
    struct Pad {
        SDL_GameController* controller = nullptr;
        float axes[SDL_CONTROLLER_AXIS_MAX] = {};
        bool buttons[SDL_CONTROLLER_BUTTON_MAX] = {};
    };

    void handleMouseButton(const SDL_MouseButtonEvent& b, bool down, glm::vec2 screen);
    void handleFinger(const SDL_TouchFingerEvent& f, glm::vec2 screen);
    bool padKey(KeyCode k) const;

    WidgetLayer& widgets_;
    std::array<Latch, static_cast<size_t>(KeyCode::Count)> keys_{};
    std::array<Latch, 3> mouseButtons_{};
    glm::vec2 mouse_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    float wheel_ = 0.0f;
    bool mouseInside_ = false;
    bool unseen_ = false;     // minimised or hidden: the game's focus is lost for the background
    Uint64 focusLostAt_ = 0;  // SDL ticks when the window last lost focus; 0 while it has it
    std::map<SDL_FingerID, Finger> fingers_;
    int nextPointer_ = 1;
    std::map<SDL_JoystickID, Pad> pads_;
    bool close_ = false;
};

}  // namespace br
