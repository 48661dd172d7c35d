/*
 * Builds interface objects in layers. The node builders create an object with a RectTransform, the
 * shape builders add an Image to it, and button joins both with a Button and a shadow. Every shape
 * starts from fill, which switches raycasts off, so a widget that should take presses must switch
 * them on again afterwards. The sizing helpers at the end only compute values from the screen.
 * Applying the match or the fit to a canvas or card is left to the caller.
 */
#include "engine/ui/widget_kit.h"

#include <algorithm>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
constexpr Color kShadow{0.05f, 0.10f, 0.25f, 0.18f};
}  // namespace

Canvas* canvas(Scene& s, const std::string& name, Transform* parent, int order) {
    GameObject* o = s.createObject(name, parent);
    auto* c = o->addComponent<Canvas>();
    c->referenceResolution = {1080, 1920};
    // 0 follows the width. screenMatch gives the value for the current screen, but is not called
    // here.
    c->matchWidthOrHeight = 0;
    c->sortingOrder = order;
    return c;
}

GameObject* node(Scene& s, const std::string& name, Transform* parent, const Place& p) {
    GameObject* o = s.createObject(name, parent);
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = p.anchor;
    r->pivot = p.pivot;
    r->anchoredPosition = p.position;
    r->sizeDelta = p.size;
    return o;
}

GameObject* stretched(Scene& s, const std::string& name, Transform* parent, float inset) {
    GameObject* o = s.createObject(name, parent);
    auto* r = o->addComponent<RectTransform>();
    // Stretch first: the two offsets are then measured from the parent's corners, and the upper
    // one is negative to move inwards.
    r->stretch();
    r->setOffsetMin(Vec2(inset));
    r->setOffsetMax(Vec2(-inset));
    return o;
}

// The object must already have a RectTransform, as those from node and stretched do; the result is
// dereferenced unchecked.
RectTransform& rect(GameObject* o) {
    return *o->getComponent<RectTransform>();
}

Image* fill(GameObject* o, Color c) {
    auto* img = o->addComponent<Image>();
    img->setColor(c);
    img->raycastTarget = false;
    return img;
}

Image* rounded(GameObject* o, Color c, float radius) {
    auto* img = fill(o, c);
    img->shape = ImageShape::RoundedRectangle;
    img->cornerRadius = radius;
    return img;
}

Image* circle(GameObject* o, Color c) {
    auto* img = fill(o, c);
    img->shape = ImageShape::Circle;
    return img;
}

Image* ring(GameObject* o, Color c, float thickness) {
    auto* img = fill(o, c);
    img->shape = ImageShape::Ring;
    img->ringThickness = thickness;
    return img;
}

Image* icon(GameObject* o, Icon i, Color c) {
    auto* img = fill(o, c);
    img->setIcon(i);
    img->preserveAspect = true;
    return img;
}

Label* text(GameObject* o, const std::string& t, float size, Color c, bool bold, TextAlignment a,
            bool wrap) {
    auto* l = o->addComponent<Label>();
    l->text = t;
    l->fontSize = size;
    l->setColor(c);
    l->bold = bold;
    l->alignment = a;
    l->wrap = wrap;
    return l;
}

void dropShadow(Scene& s, Transform* parent, const Place& p, float radius) {
    Place shade = p;
    shade.position.y -= 10;
    rounded(node(s, "shadow", parent, shade), kShadow, radius);
}

void onPress(Button* b, const std::string& name, std::function<void()> action) {
    // The handler owns its copies of the name and action, so the caller's may go away. An empty
    // action is allowed: the press is then only traced.
    b->onClick.add([name, action = std::move(action)] {
        Trace::emit("ui", "press", {{"button", name}});
        if (action) action();
    });
}

GameObject* button(Scene& s, const std::string& name, Transform* parent, const Place& p, Color face,
                   float radius, std::function<void()> action) {
    // The shadow is a sibling drawn first, so the object that slides or hides is the face; the
    // shadow follows because both sit under one holder.
    GameObject* holder = node(s, name, parent, p);
    // The holder already carries the caller's anchor, pivot and position. Repeating them here
    // would shift the shadow twice, so it is simply centred at the same size.
    Place local{{0.5f, 0.5f}, {0, 0}, p.size};
    dropShadow(s, &holder->transform(), local, radius);
    GameObject* faceObject = stretched(s, "face", &holder->transform());
    rounded(faceObject, face, radius)->raycastTarget = true;
    onPress(faceObject->addComponent<Button>(), name, std::move(action));
    // The Image and the Button are on the "face" child; the holder itself has only its
    // RectTransform.
    return holder;
}

float screenMatch() {
    const float aspect = float(Screen::width()) / float(std::max(1, Screen::height()));
    return aspect >= 1080.0f / 1920.0f ? 1.0f : 0.0f;
}

Fit fitSafeArea(const Canvas& canvas, Vec2 size, float margin, float bottomPixels) {
    // Screen values are in pixels, and dividing by k turns them into canvas units: at k = 0.5, 100
    // banner pixels take 200 units.
    const float k = canvas.scaleFactor();
    const Rect safe = Screen::safeArea();
    const Vec2 low{safe.x / k, (safe.y + bottomPixels) / k};
    const Vec2 high{(safe.x + safe.width) / k, (safe.y + safe.height) / k};
    const Vec2 room = high - low - Vec2(2 * margin);
    Fit fit;
    // The tighter axis decides. A 900 x 2000 card in a room of 1000 x 1800 gets min(1.11, 0.9) =
    // 0.9. The lower bound keeps the scale positive when the margins use up the room.
    fit.scale = std::clamp(std::min(room.x / size.x, room.y / size.y), 0.1f, 1.0f);
    fit.centre = (low + high) * 0.5f;
    return fit;
}

}  // namespace engine::ui
