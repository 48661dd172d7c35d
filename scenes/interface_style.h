#pragma once
/// The game's interface colours and the tap sound of its own buttons, shared by the launch scene
/// and the heads-up display. The outside services' stand-in screens keep colours of their own.
#include <functional>
#include <utility>

#include "engine/core/math.h"
#include "game/sound/sound.h"

namespace scenes {

namespace colors {
inline constexpr engine::Color white{1, 1, 1, 1};
inline constexpr engine::Color pink{1, 0.1098f, 0.4902f, 1};       // #ff1c7d
inline constexpr engine::Color yellow{1, 0.7647f, 0.0039f, 1};     // #ffc301
inline constexpr engine::Color lightBlue{0.4863f, 0.7843f, 1, 1};  // #7cc8ff
inline constexpr engine::Color ink{0.17f, 0.18f, 0.26f, 1};        // text on white
inline constexpr engine::Color mist{0.72f, 0.75f, 0.80f, 1};       // inactive parts
inline constexpr engine::Color dim{0.02f, 0.04f, 0.12f, 0.62f};

/// Text and icons on a button face: dark ink on light faces (yellow, light blue), white on the
/// others, so that every caption keeps its contrast.
constexpr engine::Color on(engine::Color face) {
    const float luma = 0.299f * face.r + 0.587f * face.g + 0.114f * face.b;
    return luma > 0.6f ? ink : white;
}
}  // namespace colors

/// `action` preceded by the tap sound: what a press of one of the game's buttons runs.
inline std::function<void()> tapped(std::function<void()> action) {
    return [action = std::move(action)] {
        Velmora_Sound::Play(Velmora_SoundName::Tap);
        if (action) action();
    };
}

}  // namespace scenes
