/*
 * Sizes each root canvas to the screen in scaled units and starts the interface's event
 * processing. scaleFactor() gives pixels per canvas unit, size() divides the screen by it, and
 * refresh() writes the result to the RectTransform, on awake and again on each update so that
 * screen changes are picked up. Enabled canvases are listed in a registry, from which
 * rootCanvases() picks and orders those of one scene.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/component_registry.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

using Registry = ComponentRegistry<Canvas>;

Canvas::~Canvas() {
    Registry::remove(this);
}
void Canvas::onEnable() {
    Registry::add(this);
}
void Canvas::onDisable() {
    Registry::remove(this);
}
const std::vector<Canvas*>& Canvas::all() {
    return Registry::all();
}

void Canvas::awake() {
    if (!getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
    refresh();
}

float Canvas::scaleFor(Vec2 screen, Vec2 reference, float match) {
    // Without positive sizes the logarithms below have no usable value, so the scale falls back to
    // 1.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    match = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // Blending logarithms lets opposite changes cancel: against 800 x 600, a 1600 x 300 screen
    // gives 1 and -1, so match 0.5 yields scale 1, where a plain average of 2 and 0.5 would give
    // 1.25.
    return std::exp2(logW + (logH - logW) * match);
}

float Canvas::scaleFactor() const {
    // The minimum keeps the division in size() away from zero.
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return std::max(1e-4f, constantScaleFactor);
    return scaleFor({float(Screen::width()), float(Screen::height())}, referenceResolution,
                    matchWidthOrHeight);
}

Vec2 Canvas::size() const {
    return Vec2(float(Screen::width()), float(Screen::height())) / scaleFactor();
}

void Canvas::refresh() {
    auto* rt = getComponent<RectTransform>();
    // A nested canvas keeps the rectangle its own layout gives it.
    if (!rt || !isRootCanvas()) return;
    // anchors at the pivot and no offset: the rectangle is exactly (0, 0)..size
    // (RectTransform::canvasBox).
    rt->anchorMin = rt->anchorMax = rt->pivot;
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = size();
}

bool Canvas::isRootCanvas() const {
    // Walks the whole chain of ancestors, since plain objects may lie between two canvases.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::rootCanvases(const Scene& scene) {
    std::vector<Canvas*> out;
    for (Canvas* c : Registry::all())
        if (&c->scene() == &scene && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // Stable, so canvases with equal sortingOrder keep their registry order.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::update() {
    refresh();
    // One pass per frame for all the scene's canvases: the first root canvas runs it.
    const auto roots = rootCanvases(scene());
    if (!roots.empty() && roots.front() == this) UiEventSystem::process(scene());
}

}  // namespace engine
