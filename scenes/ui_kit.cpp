/*
 * Assembles interface objects in layers. `node` and `stretched` create the object with its
 * rectangle, `fill` puts an image on it, and the shape functions call `fill` and then set the
 * shape. Images start out ignoring pointer hits, so decoration never blocks what lies beneath;
 * `button` switches hits back on for its face alone. `button` combines these pieces with a shadow
 * and the press handler from `onPress`.
 */
#include "scenes/ui_kit.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/sound/sound.h"

namespace scenes::ui {

engine::GameObject* node(engine::Scene& s, const std::string& name, engine::Transform* parent,
                         const Place& p) {
    engine::GameObject* o = s.createObject(name, parent);
    auto* r = o->addComponent<engine::RectTransform>();
    // Both anchors are the same point, so `sizeDelta` below is the full size and not a difference
    // from the parent's.
    r->anchorMin = r->anchorMax = p.anchor;
    r->pivot = p.pivot;
    r->anchoredPosition = p.position;
    r->sizeDelta = p.size;
    return o;
}

engine::GameObject* stretched(engine::Scene& s, const std::string& name, engine::Transform* parent,
                              float inset) {
    engine::GameObject* o = s.createObject(name, parent);
    auto* r = o->addComponent<engine::RectTransform>();
    r->stretch();
    r->setOffsetMin(engine::Vec2(inset));
    // The upper corner's offset is negative because it moves inward: an inset of 8 in a 100 by 100
    // parent leaves 84 by 84.
    r->setOffsetMax(engine::Vec2(-inset));
    return o;
}

engine::RectTransform& rect(engine::GameObject* o) {
    // There is no null check, so `o` must already have a RectTransform, as objects from `node` and
    // `stretched` do.
    return *o->getComponent<engine::RectTransform>();
}

engine::Image* fill(engine::GameObject* o, engine::Color c) {
    auto* img = o->addComponent<engine::Image>();
    img->setColor(c);
    img->raycastTarget = false;
    return img;
}

engine::Image* rounded(engine::GameObject* o, engine::Color c, float radius) {
    auto* img = fill(o, c);
    img->shape = engine::ImageShape::RoundedRectangle;
    img->cornerRadius = radius;
    return img;
}

engine::Image* circle(engine::GameObject* o, engine::Color c) {
    auto* img = fill(o, c);
    img->shape = engine::ImageShape::Circle;
    return img;
}

engine::Image* ring(engine::GameObject* o, engine::Color c, float thickness) {
    auto* img = fill(o, c);
    img->shape = engine::ImageShape::Ring;
    img->ringThickness = thickness;
    return img;
}

engine::Image* icon(engine::GameObject* o, engine::Icon i, engine::Color c) {
    auto* img = fill(o, c);
    img->setIcon(i);
    // Keeps the icon's proportions when the rectangle is not square.
    img->preserveAspect = true;
    return img;
}

engine::Label* text(engine::GameObject* o, const std::string& t, float size, engine::Color c,
                    bool bold, engine::TextAlignment a) {
    auto* l = o->addComponent<engine::Label>();
    l->text = t;
    l->fontSize = size;
    l->setColor(c);
    l->bold = bold;
    l->alignment = a;
    // Text stays on one line however narrow the rectangle is, so callers must leave enough room.
    l->wrap = false;
    return l;
}

void dropShadow(engine::Scene& s, engine::Transform* parent, const Place& p, float radius) {
    Place shade = p;
    // Works on a copy, so the caller's place is unchanged. Y points up, so subtracting moves the
    // shadow down. Call this before creating the shape that should cover it.
    shade.position.y -= 10;
    rounded(node(s, "shadow", parent, shade), colors::shadow, radius);
}

void onPress(engine::Button* b, const std::string& name, std::function<void()> action) {
    // The name is captured by value because the handler outlives this call. Trace and sound come
    // before the action, so a press is recorded and heard whatever the action does.
    b->onClick.add([name, action = std::move(action)] {
        engine::Trace::emit("ui", "press", {{"button", name}});
        Velmora_Sound::Play(Velmora_SoundName::Tap);
        // Calling an empty `std::function` throws, so this check allows buttons without an action.
        if (action) action();
    });
}

// Returns the holder, which has only a rectangle; the Image and the Button are on its child named
// "face".
engine::GameObject* button(engine::Scene& s, const std::string& name, engine::Transform* parent,
                           const Place& p, engine::Color face, float radius,
                           std::function<void()> action) {
    // The shadow is a sibling drawn first, so the object that slides or hides is the face; the
    // shadow follows because both sit under one holder.
    engine::GameObject* holder = node(s, name, parent, p);
    // The holder already carries the anchor and position of `p`, so the shadow is centred inside
    // it. Passing `p` again would apply the offset twice.
    Place local{{0.5f, 0.5f}, {0, 0}, p.size};
    dropShadow(s, &holder->transform(), local, radius);
    engine::GameObject* faceObject = stretched(s, "face", &holder->transform());
    // `fill` turned pointer hits off; without this the face would not receive presses.
    rounded(faceObject, face, radius)->raycastTarget = true;
    onPress(faceObject->addComponent<engine::Button>(), name, std::move(action));
    return holder;
}

}  // namespace scenes::ui
