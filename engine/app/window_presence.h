#pragma once
/// Whether a desktop window's app counts as in the background: the system sent it there, the
/// window is minimised or hidden, or it has been without focus for longer than a moment (a
/// glance at another window is no pause). Seconds on the caller's clock. Main thread only.

namespace engine {

class WindowPresence {
public:
    static constexpr double kFocusGraceSeconds = 2.0;

    void setSystemBackground(bool background) { _system = background; }
    void setMinimised(bool minimised) { _minimised = minimised; }
    /// A window starts focused: only a reported loss counts, so a window manager that never
    /// gives focus (a bare X server) never pauses the game.
    void setFocused(bool focused, double now);
    bool background(double now) const;

private:
    bool _system = false, _minimised = false, _focused = true;
    double _focusLostAt = 0;
};

}  // namespace engine
