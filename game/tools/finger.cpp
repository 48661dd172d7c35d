/*
 * Turns a wished movement in pixels into pointer presses, moves and releases, at most one of them
 * per call. What was going on is carried between calls in _down, _tapping, _speed and _rest, so
 * the caller makes one drag, hold or tap call per frame. A lift starts a rest, the rest runs down
 * through hold, and only a later call presses again.
 */
#include "game/tools/finger.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"

namespace {

// Where a stroke starts: this far from the screen's middle against the way it will go, as a
// part of the screen's size, so that the stroke has room before the edge.
constexpr float kBackOff = 0.3f;
// Part of the screen's size, growing with each try: up to 0.06 either way on the first, 0.72 on
// the twelfth, before the clamp in pressPoint.
constexpr float kJitter = 0.06f;
constexpr int kPressTries = 12;

}  // namespace

Velmora_Finger::Velmora_Finger(std::uint64_t seed, engine::Vec2 screen, Settings settings)
    : _settings(settings), _screen(screen), _random(seed), _position(screen * 0.5f) {}

bool Velmora_Finger::onScreen(engine::Vec2 p) const {
    const engine::Vec2 lo = _screen * _settings.edge, hi = _screen * (1 - _settings.edge);
    return p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y;
}

engine::Vec2 Velmora_Finger::pressPoint(engine::Vec2 direction, const Pressable& pressable) {
    const engine::Vec2 middle = _screen * 0.5f;
    const float length = glm::length(direction);
    // A zero direction has no way to back off from, and dividing by its length would give NaN; the
    // press then goes near the middle.
    const engine::Vec2 away = length > 0 ? -direction / length : engine::Vec2(0);
    engine::Vec2 p = middle;
    for (int attempt = 0; attempt < kPressTries; ++attempt) {
        // Later attempts wander further from the preferred place.
        const float spread = kJitter * (1 + attempt);
        const engine::Vec2 jitter((whim() * 2 - 1) * spread, (whim() * 2 - 1) * spread);
        p = middle + (away * kBackOff + jitter) * _screen;
        // The same bounds as in onScreen, so a stroke does not begin in the strip where it would
        // be lifted.
        p = glm::clamp(p, _screen * _settings.edge, _screen * (1 - _settings.edge));
        if (!pressable || pressable(p)) return p;
    }
    // With every try refused, the last point is returned all the same.
    return p;
}

engine::Vec2 Velmora_Finger::drag(engine::InputState& input, engine::Vec2 wish, float dt,
                                  const Pressable& pressable) {
    // A tap has to be released and a rest has to run out before a stroke; either uses up this
    // frame.
    if (_tapping || _rest > 0) {
        hold(input, dt);
        return engine::Vec2(0);
    }
    if (!_down) {
        _position = pressPoint(wish, pressable);
        input.pointerPress(_position);
        _down = true;
        _speed = 0;
        return engine::Vec2(0);
    }
    const float remaining = glm::length(wish);
    if (remaining <= 1e-4f) {
        _speed = 0;
        return engine::Vec2(0);
    }
    // Speed up to the top pace; slow down so as to stop where the wish ends.
    _speed =
        std::min({_speed + _settings.acceleration * dt, _settings.speed,
                  std::sqrt(2 * _settings.acceleration * remaining) + _settings.acceleration * dt});
    // Capped at 1 so that the step never passes the end of the wish. From standstill with the
    // default settings and dt 0.02, the speed is 52 and the step about 1 pixel.
    const engine::Vec2 step = wish * std::min(1.0f, _speed * dt / remaining);
    // The step is dropped, not shortened: zero is returned, and the rest of the wish needs a new
    // press after the rest.
    if (!onScreen(_position + step)) {
        lift(input);
        return engine::Vec2(0);
    }
    _position += step;
    input.pointerMove(_position);
    return step;
}

void Velmora_Finger::hold(engine::InputState& input, float dt) {
    if (_tapping) {
        input.pointerRelease(_position);
        _tapping = false;
        _down = false;
        return;
    }
    if (_rest > 0) _rest -= dt;
}

void Velmora_Finger::lift(engine::InputState& input) {
    if (_down) input.pointerRelease(_position);
    _down = false;
    _tapping = false;
    _speed = 0;
    // Set even when the finger was already up, so lifting again starts the rest anew. With the
    // defaults, a draw of 0.5 gives 0.19 seconds.
    _rest = _settings.restMin + (_settings.restMax - _settings.restMin) * whim();
}

bool Velmora_Finger::tap(engine::InputState& input, engine::Vec2 at, float dt) {
    if (_down && !_tapping) {
        lift(input);
        return false;
    }
    // The call after a press releases it, so calling this every frame gives press, release, press.
    if (_tapping || _rest > 0) {
        hold(input, dt);
        return false;
    }
    _position = at;
    input.pointerPress(_position);
    _down = true;
    _tapping = true;
    return true;
}
