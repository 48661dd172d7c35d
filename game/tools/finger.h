#pragma once
/// The autoplayer's finger on the screen, in pixels with the origin at the bottom-left: it presses
/// where there is room for the stroke ahead and no widget under it, drags at a human pace
/// (speeding up after a press, slowing down before it stops), and lifts before it would run off
/// the screen or when told to, resting a moment before the next press. Deterministic for a seed.
#include <cstdint>
#include <functional>
#include <random>

#include "engine/core/math.h"

namespace engine {
class InputState;
}

class Velmora_Finger {
public:
    struct Settings {
        float speed = 520;          // top speed, pixels per second
        float acceleration = 2600;  // pixels per second squared, speeding up and slowing down
        float edge = 0.05f;         // part of the screen kept free along each edge
        float restMin = 0.08f, restMax = 0.3f;  // seconds between a lift and the next press
    };
    /// Whether a press at this pixel reaches the game (no widget there).
    using Pressable = std::function<bool(engine::Vec2)>;

    Velmora_Finger(std::uint64_t seed, engine::Vec2 screen, Settings settings);

    /// The screen's size in pixels, when it changes (a window resized).
    void setScreen(engine::Vec2 screen) { _screen = screen; }
    bool down() const { return _down; }
    engine::Vec2 position() const { return _position; }
    /// Works towards moving `wish` pixels: presses first when up, else drags a step of at most
    /// the pace; returns the pixels moved this frame (none on a press, lift or rest).
    engine::Vec2 drag(engine::InputState& input, engine::Vec2 wish, float dt,
                      const Pressable& pressable);
    /// Keeps the finger where it is (down or up) for this frame.
    void hold(engine::InputState& input, float dt);
    /// Lifts the finger (when down) and rests for a random while.
    void lift(engine::InputState& input);
    /// Taps at `at`: presses this frame and lifts on the next call. A finger that is down lifts
    /// and rests first; true on the frame of the press.
    bool tap(engine::InputState& input, engine::Vec2 at, float dt);
    /// A draw in [0, 1) from the finger's generator, for the player's other whims.
    float whim() { return _uniform(_random); }

private:
    engine::Vec2 pressPoint(engine::Vec2 direction, const Pressable& pressable);
    bool onScreen(engine::Vec2 p) const;

    Settings _settings;
    engine::Vec2 _screen;
    std::mt19937_64 _random;
    std::uniform_real_distribution<float> _uniform{0.0f, 1.0f};
    bool _down = false;
    bool _tapping = false;
    engine::Vec2 _position{0};
    float _speed = 0;
    float _rest = 0;
};
