#pragma once
/// Small builders for interface objects in canvas units (origin bottom-left, y up), shared by
/// the launch scene and the game's heads-up display, and the game's interface colours.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/ui/icons.h"
#include "engine/ui/text_layout.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
class Scene;
class Transform;
}  // namespace engine

namespace scenes::ui {

namespace colors {
inline constexpr engine::Color white{1, 1, 1, 1};
inline constexpr engine::Color pink{1, 0.1098f, 0.4902f, 1};       // #ff1c7d
inline constexpr engine::Color yellow{1, 0.7647f, 0.0039f, 1};     // #ffc301
inline constexpr engine::Color lightBlue{0.4863f, 0.7843f, 1, 1};  // #7cc8ff
inline constexpr engine::Color ink{0.17f, 0.18f, 0.26f, 1};        // text on white
inline constexpr engine::Color mist{0.72f, 0.75f, 0.80f, 1};       // inactive parts
inline constexpr engine::Color shadow{0.05f, 0.10f, 0.25f, 0.18f};
inline constexpr engine::Color dim{0.02f, 0.04f, 0.12f, 0.62f};

/// Text and icons on a button face: dark ink on light faces (yellow, light blue), white on the
/// others, so that every caption keeps its contrast.
constexpr engine::Color on(engine::Color face) {
    const float luma = 0.299f * face.r + 0.587f * face.g + 0.114f * face.b;
    return luma > 0.6f ? ink : white;
}
}  // namespace colors

struct Place {
    engine::Vec2 anchor{0.5f, 0.5f};  ///< anchorMin = anchorMax
    engine::Vec2 position{0, 0};      ///< anchored position
    engine::Vec2 size{100, 100};
    engine::Vec2 pivot{0.5f, 0.5f};
};

/// A new object with a RectTransform placed as given.
engine::GameObject* node(engine::Scene& s, const std::string& name, engine::Transform* parent,
                         const Place& p);
/// A new object stretched over its parent, inset by `inset` on every side.
engine::GameObject* stretched(engine::Scene& s, const std::string& name, engine::Transform* parent,
                              float inset = 0);
engine::RectTransform& rect(engine::GameObject* o);

engine::Image* fill(engine::GameObject* o, engine::Color c);
engine::Image* rounded(engine::GameObject* o, engine::Color c, float radius);
engine::Image* circle(engine::GameObject* o, engine::Color c);
engine::Image* ring(engine::GameObject* o, engine::Color c, float thickness);
engine::Image* icon(engine::GameObject* o, engine::Icon i, engine::Color c);
engine::Label* text(engine::GameObject* o, const std::string& t, float size, engine::Color c,
                    bool bold = true,
                    engine::TextAlignment a = engine::TextAlignment::MiddleCenter);

/// A soft drop shadow under a rounded shape: a darker copy offset down, drawn first.
void dropShadow(engine::Scene& s, engine::Transform* parent, const Place& p, float radius);

/// A rounded button with its shadow; presses are traced as "ui"/"press" with `name`, then `action`
/// runs. Returns the button's object (its Image is the face).
engine::GameObject* button(engine::Scene& s, const std::string& name, engine::Transform* parent,
                           const Place& p, engine::Color face, float radius,
                           std::function<void()> action);
/// Traces presses of an existing button, then runs `action`.
void onPress(engine::Button* b, const std::string& name, std::function<void()> action);

}  // namespace scenes::ui
