/*
 * Turns SDL events into the keys, axes, mouse state and touches that game code reads from Input. A
 * frame runs beginFrame, then handle for each event, then apply: the first clears what lasted one
 * frame, the second gathers state into latches, fingers and pads, and the third publishes it.
 * Mouse presses and fingers are offered to the widget layer first, and what it takes is kept from
 * the game. Window events also tell the application when to pause and how long it was away. Screen
 * positions have their origin at the bottom left.
 */
#include "render/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/ui/gamepad.h"
#include "render/widget_layer.h"

namespace br {
namespace {

// Axis units as the game's input code expects them: a tenth per pixel or per wheel notch.
constexpr float kMouseAxisPerPixel = 0.1f;
constexpr float kWheelAxisPerNotch = 0.1f;
// How far a stick or trigger must go, as a share of full travel, before padKey counts it as a held
// key.
constexpr float kStickAsKey = 0.5f;

// Index of a key in the latch array.
size_t idx(KeyCode k) { return static_cast<size_t>(k); }

// Maps a raw axis value to -1..1. The clamp matters because -32768 / 32767 falls just below -1.
// With a dead zone of 0.2, for example, a reading of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, and the
// sign is put back last.
float stick(Sint16 raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float dead = Gamepad::deadZone();
    const float a = std::fabs(v);
    if (a <= dead) return 0.0f;
    // Rescaled past the dead zone, so the stick eases in from zero and still reaches full travel.
    return std::copysign(std::min(1.0f, (a - dead) / (1.0f - dead)), v);
}

}  // namespace

// Works on scancodes, which name physical key positions, so WASD stays in place on other keyboard
// layouts. The two ranges are mapped by offset and need KeyCode's letters and Alpha1 to Alpha9 to
// be consecutive. Zero has its own case because SDL places it after 9. Unmapped keys give None,
// which handle ignores.
KeyCode keyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(idx(KeyCode::A) + static_cast<size_t>(sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(idx(KeyCode::Alpha1) + static_cast<size_t>(sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        // The back button of Android devices acts as Escape.
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// Closes the controllers still open. If the window is unseen at this point, the background pause
// begun in handle is lifted, so it does not outlast this object; the runtime may already be gone,
// hence the null check.
SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    if (unseen_)
        if (Runtime* rt = Runtime::currentOrNull()) rt->regainFocus(FocusReason::Background);
}

// Must run before the frame's events are handled, because the mouse, wheel and finger movement
// summed by handle starts from zero here.
void SdlInput::beginFrame() {
    for (Latch& l : keys_) l.nextFrame();
    for (Latch& l : mouseButtons_) l.nextFrame();
    mouseDelta_ = {0.0f, 0.0f};
    wheel_ = 0.0f;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        // A finger that went down and up within one frame still reports Ended once.
        if (it->second.ended && !it->second.began) {
            // The finger's end was published by the last apply, so it can go now.
            it = fingers_.erase(it);
            continue;
        }
        it->second.began = false;
        it->second.delta = {0.0f, 0.0f};
        ++it;
    }
}

// Updates the stored state from one event; most of it reaches the game only with the next apply,
// while widgets and focus changes are told at once. The screen size must be in the same units as
// the mouse coordinates, as it is used to flip y.
void SdlInput::handle(const SDL_Event& e, glm::vec2 screen) {
    switch (e.type) {
        case SDL_QUIT:
            close_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat of a held key is not a new press.
            if (e.key.repeat) break;
            KeyCode k = keyFromScancode(e.key.keysym.scancode);
            if (k == KeyCode::None) break;
            if (e.type == SDL_KEYDOWN)
                keys_[idx(k)].press();
            else
                keys_[idx(k)].release();
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as touches
            // SDL counts y downwards from the top: in a 720 high window, y = 20 becomes 700.
            mouse_ = {static_cast<float>(e.motion.x), screen.y - static_cast<float>(e.motion.y)};
            // Summed, as several motions can arrive in one frame; y is negated to match the
            // flipped position.
            mouseDelta_ += glm::vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
            mouseInside_ = true;
            // Each mouse button is a pointer of its own to the widgets, so all three follow the
            // one cursor.
            for (int b = 0; b < 3; ++b) widgets_.pointerMove(mousePointer(b), mouse_);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            handleMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN, screen);
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // preciseY carries the fractions of a notch that smooth wheels and trackpads send. A
            // flipped direction is undone so that the sign means the same on every system.
            wheel_ += e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseInside_ = false;
            // Zero means the focus is not lost. A loss at tick 10000 and a return at 14500 report
            // 4.5 seconds away.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && focusLostAt_ != 0) {
                Application::returnedToForeground(static_cast<double>(SDL_GetTicks64() - focusLostAt_) /
                                                  1000.0);
                focusLostAt_ = 0;
            }
            // A minimised window is a phone app in the background: time, physics and sound stand
            // until it shows again. Merely losing the focus to another window does not pause.
            if ((e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) &&
                !unseen_) {
                // The flag lets one loseFocus through even if both minimised and hidden arrive,
                // and the matching regainFocus below runs once in the same way.
                unseen_ = true;
                Application::loseFocus(FocusReason::Background);
            }
            if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                 e.window.event == SDL_WINDOWEVENT_MAXIMIZED) &&
                unseen_) {
                unseen_ = false;
                Application::regainFocus(FocusReason::Background);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focusLostAt_ = SDL_GetTicks64();
                // Keys released while another window has focus never arrive here.
                for (Latch& l : keys_) l.release();
                for (Latch& l : mouseButtons_) l.release();
                // A release outside the window may not arrive either, so widgets drop the pointers
                // they are holding.
                widgets_.cancelPointers();
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(e.tfinger, screen);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                // The added event carries a device index, but the removal, axis and button events
                // carry the instance id, so pads are keyed by the latter.
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (pads_.count(id)) {
                    SDL_GameControllerClose(c);  // already open: each open adds a reference
                } else {
                    pads_[id].controller = c;
                    Log::info(std::string("input: game controller connected: ") + SDL_GameControllerName(c));
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // A pad that was never opened has no entry, and its events are ignored.
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                if (it->second.controller) SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            // The bound keeps an axis number from the event inside the array; the button case
            // below does the same.
            if (it != pads_.end() && e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                it->second.axes[e.caxis.axis] = stick(e.caxis.value);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            if (it != pads_.end() && e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
                it->second.buttons[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
            break;
        }
        default:
            break;
    }
}

void SdlInput::handleMouseButton(const SDL_MouseButtonEvent& b, bool down, glm::vec2 screen) {
    int button = b.button == SDL_BUTTON_LEFT     ? 0
                 : b.button == SDL_BUTTON_RIGHT  ? 1
                 : b.button == SDL_BUTTON_MIDDLE ? 2
                                                 : -1;
    // Side buttons and the like are dropped.
    if (button < 0) return;
    mouse_ = {static_cast<float>(b.x), screen.y - static_cast<float>(b.y)};
    int pointer = mousePointer(button);
    auto& latch = mouseButtons_[static_cast<size_t>(button)];
    if (down) {
        // A press taken by a widget never reaches the latch, so a click on the interface is not
        // also a click in the game.
        if (!widgets_.pointerDown(pointer, mouse_)) latch.press();
    } else if (!widgets_.pointerUp(pointer, mouse_)) {
        latch.release();
    }
}

// Follows one finger from down to up. Whether the interface owns it is settled at the touch down
// and holds until it lifts, even if it slides off the widget.
void SdlInput::handleFinger(const SDL_TouchFingerEvent& f, glm::vec2 screen) {
    // SDL gives touch positions as 0..1 of the window from the top left: (0.25, 0.25) on 800 x 600
    // becomes (200, 450).
    glm::vec2 pos{f.x * screen.x, (1.0f - f.y) * screen.y};
    auto it = fingers_.find(f.fingerId);
    if (f.type == SDL_FINGERDOWN) {
        Finger finger;
        // Each touch gets a fresh number, which the widgets and the game's Touch both see in place
        // of SDL's own id.
        finger.pointer = nextPointer_++;
        finger.position = pos;
        finger.ownedByUi = widgets_.pointerDown(finger.pointer, pos);
        fingers_[f.fingerId] = finger;
        return;
    }
    if (it == fingers_.end()) return;  // went down before the window saw it
    Finger& finger = it->second;
    // Adds up over the frame's events; beginFrame sets it back to zero.
    finger.delta += pos - finger.position;
    finger.position = pos;
    if (finger.ownedByUi) widgets_.pointerMove(finger.pointer, pos);
    if (f.type == SDL_FINGERUP) {
        if (finger.ownedByUi) widgets_.pointerUp(finger.pointer, pos);
        // The entry stays until a later beginFrame, so that apply can still report the end.
        finger.ended = true;
    }
}

// Tells whether any connected pad holds a control standing for this key. Triggers act as the up
// and down arrows, and the left stick as left and right, once past kStickAsKey; a pad that does
// not match leaves the question to the next one.
bool SdlInput::padKey(KeyCode k) const {
    for (auto& [id, p] : pads_) {
        const float x = p.axes[SDL_CONTROLLER_AXIS_LEFTX];
        const bool* b = p.buttons;
        switch (k) {
            case KeyCode::UpArrow:
                if (b[SDL_CONTROLLER_BUTTON_DPAD_UP] ||
                    p.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] > kStickAsKey)
                    return true;
                break;
            case KeyCode::DownArrow:
                if (b[SDL_CONTROLLER_BUTTON_DPAD_DOWN] ||
                    p.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] > kStickAsKey)
                    return true;
                break;
            case KeyCode::LeftArrow:
                if (b[SDL_CONTROLLER_BUTTON_DPAD_LEFT] || x < -kStickAsKey) return true;
                break;
            case KeyCode::RightArrow:
                if (b[SDL_CONTROLLER_BUTTON_DPAD_RIGHT] || x > kStickAsKey) return true;
                break;
            case KeyCode::Space:
                if (b[SDL_CONTROLLER_BUTTON_A]) return true;
                break;
            case KeyCode::Escape:
                if (b[SDL_CONTROLLER_BUTTON_B] || b[SDL_CONTROLLER_BUTTON_BACK]) return true;
                break;
            case KeyCode::Return:
                if (b[SDL_CONTROLLER_BUTTON_START]) return true;
                break;
            case KeyCode::R:  // puts the truck back on its wheels
                if (b[SDL_CONTROLLER_BUTTON_Y]) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

// Publishes the gathered state to Input, once the frame's events are handled. Keys go first
// because the axes below are computed from them.
void SdlInput::apply(glm::vec2 screen) {
    Input::setScreenSize(screen);
    Gamepad::setConnected(static_cast<int>(pads_.size()));
    float strength = 0.0f, seconds = 0.0f;
    if (Gamepad::takeRumble(strength, seconds)) {
        // Strength is expected in 0..1. The high frequency motor gets 0.6 of the low one: full
        // strength gives 65535 and 39321.
        const auto low = static_cast<Uint16>(strength * 65535.0f);
        const auto high = static_cast<Uint16>(strength * 0.6f * 65535.0f);
        // Pads without rumble refuse it; that is all.
        for (auto& [id, p] : pads_)
            if (p.controller)
                SDL_GameControllerRumble(p.controller, low, high, static_cast<Uint32>(seconds * 1000.0f));
    }
    for (size_t i = 1; i < keys_.size(); ++i) {
        auto k = static_cast<KeyCode>(i);
        // Keyboard and pads are merged here, so letting go of one does not release a key the other
        // still holds.
        Input::setKey(k, keys_[i].down || padKey(k));
    }
    // Reads the keys just set, pads included. Opposite directions held together cancel to zero.
    auto held = [&](KeyCode a, KeyCode b) { return Input::getKey(a) || Input::getKey(b); };
    float h = (held(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) -
              (held(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
    float v = (held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) -
              (held(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
    for (auto& [id, p] : pads_) {
        // The stick adds its analogue value to the key's share. At 0.3 the axis is 0.3; at 0.7 the
        // stick also holds RightArrow, and the sum of 1.7 is clamped to 1 below.
        h += p.axes[SDL_CONTROLLER_AXIS_LEFTX];
        v += p.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] - p.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT];
    }
    // Button A already arrives as Space through padKey; the left shoulder button counts only here.
    float hand = Input::getKey(KeyCode::Space) ? 1.0f : 0.0f;
    for (auto& [id, p] : pads_)
        if (p.buttons[SDL_CONTROLLER_BUTTON_A] || p.buttons[SDL_CONTROLLER_BUTTON_LEFTSHOULDER]) hand = 1.0f;
    Input::setAxis("Horizontal", std::clamp(h, -1.0f, 1.0f));
    Input::setAxis("Vertical", std::clamp(v, -1.0f, 1.0f));
    Input::setAxis("Handbrake", hand);
    Input::setAxis("Mouse X", mouseDelta_.x * kMouseAxisPerPixel);
    Input::setAxis("Mouse Y", mouseDelta_.y * kMouseAxisPerPixel);
    Input::setAxis("Mouse ScrollWheel", wheel_ * kWheelAxisPerNotch);
    for (size_t b = 0; b < mouseButtons_.size(); ++b)
        Input::setMouseButton(static_cast<int>(b), mouseButtons_[b].down);
    Input::setMousePosition(mouse_);

    // Rebuilt every frame, so a finger that is gone simply drops out of the list.
    std::vector<Touch> touches;
    for (auto& [id, f] : fingers_) {
        if (f.ownedByUi) continue;
        Touch t;
        t.fingerId = f.pointer;
        t.position = f.position;
        t.deltaPosition = f.delta;
        // Began wins over Ended: a tap that starts and ends within one frame reports Began now and
        // Ended on the next, since beginFrame clears only the first flag.
        t.phase = f.began                      ? TouchPhase::Began
                  : f.ended                    ? TouchPhase::Ended
                  : f.delta != glm::vec2(0.0f) ? TouchPhase::Moved
                                               : TouchPhase::Stationary;
        touches.push_back(t);
    }
    Input::setTouches(std::move(touches));
}

}  // namespace br
