/*
 * Keeps the current and previous state of touches, mouse, axes and keys for one runtime and
 * answers the game's questions about it. The setters write the current state, the getters compare
 * it with the previous one, and a hook at the end of the frame copies current to previous. A press
 * therefore has to be set before the game reads it in the same frame. Touches, buttons, axes and
 * keys read as idle while the runtime lacks the focus; mouse position and screen size do not
 * depend on it.
 */
#include "platform/ui/input.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/runtime.h"

namespace br {
namespace {

// Indexed by KeyCode value, so the order must match the enum. A name missing at the end would
// leave a null pointer that the lookup below compares against.
constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kNames = {
    "None",       "Escape",      "Space",   "Return",    "Backspace", "Tab",        "LeftShift",
    "RightShift", "LeftControl", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "A",
    "B",          "C",           "D",       "E",         "F",         "G",          "H",
    "I",          "J",           "K",       "L",         "M",         "N",          "O",
    "P",          "Q",           "R",       "S",         "T",         "U",          "V",
    "W",          "X",           "Y",       "Z",         "0",         "1",          "2",
    "3",          "4",           "5",       "6",         "7",         "8",          "9"};

InputState& st() { return Runtime::current().local<InputState>(); }

// Without the focus the game reads no input: it is the ad's (or nobody's) until the focus returns.
bool focused() { return Runtime::current().hasFocus(); }
bool valid(int button) { return button >= 0 && button < 3 && focused(); }
size_t idx(KeyCode k) { return static_cast<size_t>(k); }

}  // namespace

// The hook captures this object's address, so the object must stay in place until the destructor
// removes the hook.
InputState::InputState() {
    // At the end of every frame the current state becomes the previous one, so "down" lasts one frame.
    hook = Runtime::current().addHook(Phase::EndOfFrame, [this] {
        std::memcpy(mousePrev, mouse, sizeof mouse);
        std::memcpy(keysPrev, keys, sizeof keys);
    });
}

InputState::~InputState() {
    // The runtime may already be gone at this point, and then there is nothing to unhook.
    if (Runtime* rt = Runtime::currentOrNull()) rt->removeHook(hook);
}

KeyCode keyCodeFromName(std::string_view name) {
    for (size_t i = 1; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<KeyCode>(i);
    // A lower-case letter is retried as its capital, which is in the table, so the recursion goes
    // one level deep.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        char up = static_cast<char>(name[0] - 'a' + 'A');
        return keyCodeFromName(std::string_view(&up, 1));
    }
    // "Alpha7" becomes Alpha0 + 7, which needs the digit codes to be consecutive. Plain "7" was
    // already found in the table.
    if (name.size() == 6 && name.substr(0, 5) == "Alpha" && name[5] >= '0' && name[5] <= '9')
        return static_cast<KeyCode>(idx(KeyCode::Alpha0) + static_cast<size_t>(name[5] - '0'));
    return KeyCode::None;
}

const char* keyCodeName(KeyCode key) {
    size_t i = idx(key);
    return i < kNames.size() ? kNames[i] : "None";
}

int Input::touchCount() { return focused() ? static_cast<int>(st().touches.size()) : 0; }
Touch Input::getTouch(int index) {
    auto& t = st().touches;
    if (!focused()) return {};
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() {
    // The function returns a reference, so the empty answer needs a vector that outlives the call.
    static const std::vector<Touch> none;
    return focused() ? st().touches : none;
}
bool Input::getMouseButton(int b) { return valid(b) && st().mouse[b]; }
// Down now but not at the end of the last frame: a button pressed in frame 5 and held reports true
// in frame 5 and false in frame 6.
bool Input::getMouseButtonDown(int b) { return valid(b) && st().mouse[b] && !st().mousePrev[b]; }
bool Input::getMouseButtonUp(int b) { return valid(b) && !st().mouse[b] && st().mousePrev[b]; }
glm::vec2 Input::mousePosition() { return st().mousePosition; }
float Input::getAxis(std::string_view name) {
    auto& a = st().axes;
    auto it = a.find(name);
    return it == a.end() || !focused() ? 0.0f : it->second;
}
bool Input::getKey(KeyCode k) {
    return k != KeyCode::None && k < KeyCode::Count && focused() && st().keys[idx(k)];
}
bool Input::getKeyDown(KeyCode k) { return getKey(k) && !st().keysPrev[idx(k)]; }
bool Input::getKeyUp(KeyCode k) {
    // The range checks are repeated here, before either array is indexed, because getKey is false
    // for a released key and a bad code alike.
    return k != KeyCode::None && k < KeyCode::Count && focused() && !st().keys[idx(k)] &&
           st().keysPrev[idx(k)];
}
glm::vec2 Input::screenSize() { return st().screen; }

void Input::setTouches(std::vector<Touch> touches) { st().touches = std::move(touches); }
void Input::setMouseButton(int b, bool down) {
    if (valid(b)) st().mouse[b] = down;
}
void Input::setMousePosition(glm::vec2 p) { st().mousePosition = p; }
void Input::setAxis(std::string_view name, float value) {
    auto& a = st().axes;
    // Searching by view first means a string is built only when an axis is set for the first time.
    auto it = a.find(name);
    if (it == a.end())
        a.emplace(std::string(name), value);
    else
        it->second = value;
}
void Input::setKey(KeyCode k, bool down) {
    if (k != KeyCode::None && k < KeyCode::Count) st().keys[idx(k)] = down;
}
void Input::setScreenSize(glm::vec2 size) { st().screen = size; }
// Clears the current state but not the previous one, so a key that was down at the end of the last
// frame reports getKeyUp until this frame ends. Mouse position and screen size are kept.
void Input::reset() {
    auto& s = st();
    s.touches.clear();
    std::fill(std::begin(s.mouse), std::end(s.mouse), false);
    s.axes.clear();
    std::fill(std::begin(s.keys), std::end(s.keys), false);
}

}  // namespace br
