#pragma once
// Player input as the game reads it: touches, mouse, named axes and keys. The window and the automation
// driver feed it between frames; "down" and "up" queries are true on the frame after the change.

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace br {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // screen pixels, origin bottom-left
    glm::vec2 deltaPosition{0.0f};  // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftControl,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Count
};

/// "Escape", "Space", "A", "UpArrow", "1" ... -> KeyCode (None when unknown).
KeyCode keyCodeFromName(std::string_view name);
const char* keyCodeName(KeyCode key);

class Input {
  public:
    // Queries (main thread, game code).
    static int touchCount();
    static Touch getTouch(int index);
    static const std::vector<Touch>& touches();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static glm::vec2 mousePosition();
    /// Named axes such as "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical"; 0 when unset.
    static float getAxis(std::string_view name);
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    /// Screen size in pixels that positions refer to (the window's, or 1280 x 720 headless).
    static glm::vec2 screenSize();

    // Feeding (window, automation driver, tests).
    static void setTouches(std::vector<Touch> touches);
    static void setMouseButton(int button, bool down);
    static void setMousePosition(glm::vec2 position);
    static void setAxis(std::string_view name, float value);
    static void setKey(KeyCode key, bool down);
    static void setScreenSize(glm::vec2 size);
    /// Clears every key, button, touch and axis.
    static void reset();
};

/// Per-runtime input state behind Input's statics.
struct InputState {
    InputState();
    ~InputState();
    std::vector<Touch> touches;
    bool mouse[3] = {false, false, false};
    bool mousePrev[3] = {false, false, false};
    glm::vec2 mousePosition{0.0f};
    std::map<std::string, float, std::less<>> axes;
    bool keys[static_cast<int>(KeyCode::Count)] = {};
    bool keysPrev[static_cast<int>(KeyCode::Count)] = {};
    glm::vec2 screen{1280.0f, 720.0f};
    int hook = 0;
};

}  // namespace br
