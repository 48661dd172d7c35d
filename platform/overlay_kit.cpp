/*
 * Builds pieces of overlay screens in code and works out how large a panel may be. canvas(),
 * node() and stretched() create objects under a parent, and paint(), icon() and text() add a
 * visible component to one. The builders return what they made, so the caller can adjust it
 * further. fitSafeArea() only computes a scale and a centre from a canvas and the screen.
 */
#include "platform/overlay_kit.h"

#include <algorithm>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace overlay {

engine::Canvas* canvas(engine::Scene& s, const char* name, engine::Transform* parent, int order) {
    engine::GameObject* o = s.createObject(name, parent);
    auto* c = o->addComponent<engine::Canvas>();
    c->referenceResolution = {1080, 1920};
    c->matchWidthOrHeight = 0;
    c->sortingOrder = order;
    return c;
}

engine::GameObject* node(engine::Scene& s, const char* name, engine::Transform* parent,
                         engine::Vec2 anchor, engine::Vec2 at, engine::Vec2 size,
                         engine::Vec2 pivot) {
    engine::GameObject* o = s.createObject(name, parent);
    auto* r = o->addComponent<engine::RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return o;
}

engine::GameObject* stretched(engine::Scene& s, const char* name, engine::Transform* parent) {
    engine::GameObject* o = s.createObject(name, parent);
    o->addComponent<engine::RectTransform>()->stretch();
    return o;
}

engine::Image* paint(engine::GameObject* o, engine::Color c, engine::ImageShape kind, float radius,
                     bool catches) {
    auto* img = o->addComponent<engine::Image>();
    img->setColor(c);
    img->shape = kind;
    img->cornerRadius = radius;
    img->raycastTarget = catches;
    return img;
}

engine::Image* icon(engine::GameObject* o, engine::Icon i, engine::Color c) {
    // Omits radius and catches, so paint()'s default arguments apply.
    auto* img = paint(o, c, engine::ImageShape::Icon);
    img->setIcon(i);
    img->preserveAspect = true;
    return img;
}

engine::Label* text(engine::GameObject* o, const std::string& t, float size, engine::Color c,
                    bool bold, engine::TextAlignment a, bool wrap) {
    auto* l = o->addComponent<engine::Label>();
    l->text = t;
    l->fontSize = size;
    l->setColor(c);
    l->bold = bold;
    l->alignment = a;
    l->wrap = wrap;
    return l;
}

float screenMatch() {
    const float aspect =
        float(engine::Screen::width()) / float(std::max(1, engine::Screen::height()));
    // The limit is 0.5625: a 1920 by 1080 window has about 1.78 and gives 1, a 1080 by 2400 one
    // has 0.45 and gives 0.
    return aspect >= 1080.0f / 1920.0f ? 1.0f : 0.0f;
}

Fit fitSafeArea(const engine::Canvas& canvas, engine::Vec2 size, float margin, float bottomPixels) {
    const float k = canvas.scaleFactor();
    const engine::Rect safe = engine::Screen::safeArea();
    // Screen pixels divided by k become canvas units, which size and margin are already in. With k
    // 2, a safe area of 1080 by 1920 at the origin and bottomPixels 120, low is (0, 60) and high
    // is (540, 960).
    const engine::Vec2 low{safe.x / k, (safe.y + bottomPixels) / k};
    const engine::Vec2 high{(safe.x + safe.width) / k, (safe.y + safe.height) / k};
    const engine::Vec2 room = high - low - engine::Vec2(2 * margin);
    Fit fit;
    // In that example a margin of 20 leaves room of 500 by 860, so a 1000 by 860 panel gets 0.5. A
    // panel is not enlarged, and the floor of 0.1 holds even when the margins use up the room.
    fit.scale = std::clamp(std::min(room.x / size.x, room.y / size.y), 0.1f, 1.0f);
    fit.centre = (low + high) * 0.5f;
    return fit;
}

}  // namespace overlay
