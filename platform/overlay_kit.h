#pragma once
/// Builders for the stand-ins' own screens (test advertisements, the store's review sheet, the
/// cross-promotion card), in
/// canvas units of the 1080 x 1920 reference. platform/ cannot reach the scenes' interface kit,
/// and these screens are not the game's: they draw on canvases of their own above it.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/icons.h"
#include "engine/ui/image.h"
#include "engine/ui/text_layout.h"

namespace engine {
class Canvas;
class GameObject;
class Label;
class Scene;
class Transform;
}  // namespace engine

namespace overlay {

/// A canvas drawn above the game's (sorting order `order`), under `parent`.
engine::Canvas* canvas(engine::Scene& s, const char* name, engine::Transform* parent, int order);
/// A new object with a RectTransform: anchored at `anchor`, placed at `at`, sized `size`,
/// turning about `pivot`.
engine::GameObject* node(engine::Scene& s, const char* name, engine::Transform* parent,
                         engine::Vec2 anchor, engine::Vec2 at, engine::Vec2 size,
                         engine::Vec2 pivot = {0.5f, 0.5f});
/// A new object stretched over its parent.
engine::GameObject* stretched(engine::Scene& s, const char* name, engine::Transform* parent);
/// An image of a shape; `catches` makes it take presses.
engine::Image* paint(engine::GameObject* o, engine::Color c, engine::ImageShape kind,
                     float radius = 0, bool catches = false);
engine::Image* icon(engine::GameObject* o, engine::Icon i, engine::Color c);
/// A label that wraps at its rectangle's width unless `wrap` is false.
engine::Label* text(engine::GameObject* o, const std::string& t, float size, engine::Color c,
                    bool bold = true, engine::TextAlignment a = engine::TextAlignment::MiddleCenter,
                    bool wrap = true);

/// The canvas match for the current screen: screens wider than the 1080 x 1920 reference follow
/// its height (1), as the game's own interface does, narrower ones its width (0); so a tablet or
/// a phone held sideways keeps the interface's share of the screen's height.
float screenMatch();

/// How a box of `size` canvas units fits the screen's safe area on `canvas`, keeping `margin`
/// canvas units around it and `bottomPixels` free at the bottom (a banner): the scale (at most 1)
/// and the free area's centre, in canvas units from the canvas's bottom-left. Phones held
/// sideways get a smaller card rather than one running off the screen.
struct Fit {
    float scale = 1;
    engine::Vec2 centre{0};
};
Fit fitSafeArea(const engine::Canvas& canvas, engine::Vec2 size, float margin, float bottomPixels = 0);

}  // namespace overlay
