#pragma once
/// Input of one frame: the primary pointer (mouse or first finger), keys and typed text.
/// Pointer positions are pixels with the origin at the bottom-left of the screen.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

enum class Key : std::uint8_t {
    Unknown,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Delete,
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
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F12,
    Count
};

/// Key from a name such as "Escape", "space", "t", "Return", "F12"; Unknown when not a key.
Key keyFromName(std::string_view name);

/// Frame input state; sources write through the feed functions, the game reads.
class InputState {
public:
    void beginFrame();
    void pointerPress(Vec2 pixels);
    void pointerMove(Vec2 pixels);
    void pointerRelease(Vec2 pixels);
    void keyPress(Key k);
    void keyRelease(Key k);
    void typeText(std::string_view text);
    /// Takes the current press of `k` for whoever handled it (an overlay's back key): from now
    /// until its release nobody else reads it as down, held or up.
    void useKey(Key k);

    bool pointerDown() const { return _down; }
    bool pointerHeld() const { return _held; }
    bool pointerUp() const { return _up; }
    Vec2 pointerPosition() const { return _position; }
    bool keyDown(Key k) const { return read(k, kDown); }
    bool keyHeld(Key k) const { return read(k, kHeld); }
    bool keyUp(Key k) const { return read(k, kUp); }
    const std::string& typedText() const { return _text; }

private:
    static constexpr std::uint8_t kDown = 1, kHeld = 2, kUp = 4, kUsed = 8;
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    bool read(Key k, std::uint8_t bit) const {
        const std::uint8_t v = _keys[idx(k)];
        return (v & bit) && !(v & kUsed);
    }
    bool _down = false, _held = false, _up = false;
    Vec2 _position{0};
    std::array<std::uint8_t, static_cast<std::size_t>(Key::Count)> _keys{};
    std::string _text;
    friend class Input;
    bool _captured = false;
};

/// Static view of the current engine's input, as game code reads it.
class Input {
public:
    static bool pointerDown();
    static bool pointerHeld();
    static bool pointerUp();
    static Vec2 pointerPosition();
    static bool keyDown(Key k);
    static bool keyHeld(Key k);
    static bool keyUp(Key k);
    static const std::string& typedText();
    static InputState& state();
    /// While an overlay outside the game holds the screen (a full-screen advertisement), game
    /// code reads no pointer, key or text input through this class; the interface's event
    /// system reads state() and still serves the overlay's widgets.
    static void setCaptured(bool captured);
    static bool captured();
    /// While a text field has the keyboard (the interface's query says so), keyDown, keyHeld and
    /// keyUp report no key but Escape: what is typed is the field's, not the game's. The field
    /// itself reads state().
    static void setTextEntryQuery(bool (*query)());
    static bool textEntry();
};

/// Something that feeds input each frame: SDL events, a script, an autoplayer.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Called once per frame after InputState::beginFrame.
    virtual void feed(InputState& state, std::uint64_t frame) = 0;
};

}  // namespace engine
