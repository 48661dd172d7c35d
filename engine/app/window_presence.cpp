/*
 * Notes when focus first goes, so repeated losses do not restart the grace period that background
 * checks on demand.
 */
#include "engine/app/window_presence.h"

namespace engine {

void WindowPresence::setFocused(bool focused, double now) {
    if (_focused && !focused) _focusLostAt = now;
    _focused = focused;
}

bool WindowPresence::background(double now) const {
    return _system || _minimised || (!_focused && now - _focusLostAt >= kFocusGraceSeconds);
}

}  // namespace engine
