#pragma once
/// Builders for interface objects in canvas units (origin bottom-left, y up) of the 1080 x 1920
/// reference: canvases, placed and stretched nodes, shapes, icons, labels and buttons. The game's
/// scenes and the outside services' stand-in screens (test advertisements, the review sheet, the
/// cross-promotion card) build with the same kit.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/ui/icons.h"
#include "engine/ui/image.h"
#include "engine/ui/text_layout.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Label;
class RectTransform;
class Scene;
class Transform;
}  // namespace engine

namespace engine::ui {

struct Place {
    Vec2 anchor{0.5f, 0.5f};  ///< anchorMin = anchorMax
    Vec2 position{0, 0};      ///< anchored position
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
};

/// A canvas of the reference resolution, following its width, drawn in sorting order `order`.
Canvas* canvas(Scene& s, const std::string& name, Transform* parent, int order);
/// A new object with a RectTransform placed as given.
GameObject* node(Scene& s, const std::string& name, Transform* parent, const Place& p);
/// A new object stretched over its parent, inset by `inset` on every side.
GameObject* stretched(Scene& s, const std::string& name, Transform* parent, float inset = 0);
RectTransform& rect(GameObject* o);

/// Shapes; none of them takes presses until its raycastTarget is set.
Image* fill(GameObject* o, Color c);
Image* rounded(GameObject* o, Color c, float radius);
Image* circle(GameObject* o, Color c);
Image* ring(GameObject* o, Color c, float thickness);
Image* icon(GameObject* o, Icon i, Color c);
/// A label on one line unless `wrap`, when it wraps at its rectangle's width.
Label* text(GameObject* o, const std::string& t, float size, Color c, bool bold = true,
            TextAlignment a = TextAlignment::MiddleCenter, bool wrap = false);

/// A soft drop shadow under a rounded shape: a darker copy offset down, drawn first.
void dropShadow(Scene& s, Transform* parent, const Place& p, float radius);

/// A rounded button with its shadow; presses are traced as "ui"/"press" with `name`, then `action`
/// runs. Returns the button's object (its Image is the face).
GameObject* button(Scene& s, const std::string& name, Transform* parent, const Place& p, Color face,
                   float radius, std::function<void()> action);
/// Traces presses of an existing button, then runs `action`.
void onPress(Button* b, const std::string& name, std::function<void()> action);

/// The canvas match for the current screen: screens wider than the reference follow its height
/// (1), narrower ones its width (0); so a tablet or a phone held sideways keeps the interface's
/// share of the screen's height.
float screenMatch();

/// How a box of `size` canvas units fits the screen's safe area on `canvas`, keeping `margin`
/// canvas units around it and `bottomPixels` free at the bottom (a banner): the scale (at most 1)
/// and the free area's centre, in canvas units from the canvas's bottom-left. Phones held
/// sideways get a smaller card rather than one running off the screen.
struct Fit {
    float scale = 1;
    Vec2 centre{0};
};
Fit fitSafeArea(const Canvas& canvas, Vec2 size, float margin, float bottomPixels = 0);

}  // namespace engine::ui
