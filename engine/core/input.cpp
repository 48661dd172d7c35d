/*
 * Turns raw pointer, key and text events into the state of one frame and filters what game code
 * may read of it. beginFrame has to run before the frame's events are fed, as it wipes the edges
 * and text gathered so far. The Input functions read the current engine's state: capture hides
 * presses, keys and text, and text entry also hides keys other than Escape.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <cctype>

#include "engine/core/current_engine.h"

namespace engine {

Key keyFromName(std::string_view name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    if (n == "escape" || n == "esc" || n == "back") return Key::Escape;
    if (n == "space") return Key::Space;
    if (n == "return" || n == "enter") return Key::Return;
    if (n == "backspace") return Key::Backspace;
    if (n == "tab") return Key::Tab;
    if (n == "left") return Key::Left;
    if (n == "right") return Key::Right;
    if (n == "up") return Key::Up;
    if (n == "down") return Key::Down;
    if (n == "delete") return Key::Delete;
    if (n == "f1") return Key::F1;
    if (n == "f12") return Key::F12;
    // Relies on A to Z being consecutive in Key: "t" gives 't' - 'a' = 19, and A + 19 is T. A name
    // such as "f2" matches no case and ends as Unknown.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (n[0] - '0'));
    return Key::Unknown;
}

void InputState::beginFrame() {
    _down = _up = false;
    // A used press stays used while it is held; its release frame was its last.
    for (auto& k : _keys) k &= (k & kHeld) ? kHeld | kUsed : 0;
    _text.clear();
    _background.reset();
}

void InputState::pointerPress(Vec2 p) {
    _position = p;
    // A second press while held raises no new edge. A press and release within one frame leave
    // _down and _up both set and _held false, so a quick tap is still seen.
    if (!_held) _down = true;
    _held = true;
}

void InputState::pointerMove(Vec2 p) {
    _position = p;
}

void InputState::pointerRelease(Vec2 p) {
    _position = p;
    if (_held) _up = true;
    _held = false;
}

void InputState::keyPress(Key k) {
    std::uint8_t& v = _keys[idx(k)];
    // Key repeats find kHeld set and raise no new kDown. A fresh press drops kUsed, even in the
    // frame that released the used press.
    if (!(v & kHeld)) v = static_cast<std::uint8_t>((v & ~kUsed) | kDown);
    v |= kHeld;
}

void InputState::useKey(Key k) {
    _keys[idx(k)] |= kUsed;
}

void InputState::keyRelease(Key k) {
    if (_keys[idx(k)] & kHeld) _keys[idx(k)] |= kUp;
    _keys[idx(k)] &= static_cast<std::uint8_t>(~kHeld);
}

void InputState::typeText(std::string_view text) {
    _text += text;
}

InputState& Input::state() {
    return CurrentEngine::input();
}
bool Input::pointerDown() {
    return !captured() && state().pointerDown();
}
bool Input::pointerHeld() {
    return !captured() && state().pointerHeld();
}
bool Input::pointerUp() {
    return !captured() && state().pointerUp();
}
Vec2 Input::pointerPosition() {
    return state().pointerPosition();
}
namespace {
bool (*textEntryQuery)() = nullptr;
// Typed letters and spaces are the text field's; the back key still acts.
bool keyForGame(Key k) {
    return !Input::captured() && (k == Key::Escape || !Input::textEntry());
}
}  // namespace

bool Input::keyDown(Key k) {
    return keyForGame(k) && state().keyDown(k);
}
bool Input::keyHeld(Key k) {
    return keyForGame(k) && state().keyHeld(k);
}
bool Input::keyUp(Key k) {
    return keyForGame(k) && state().keyUp(k);
}
void Input::setTextEntryQuery(bool (*query)()) {
    textEntryQuery = query;
}
bool Input::textEntry() {
    return textEntryQuery && textEntryQuery();
}
const std::string& Input::typedText() {
    // The result is a reference, so the empty text needs storage that outlives the call.
    static const std::string none;
    return captured() ? none : state().typedText();
}
void Input::setCaptured(bool captured) {
    state()._captured = captured;
}
bool Input::captured() {
    return state()._captured;
}

}  // namespace engine
