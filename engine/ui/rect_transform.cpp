/*
 * Computes a widget's box from its anchors, pivot, position and size, and turns corner offsets
 * back into position and size.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"

namespace engine {

void RectTransform::setOffsetMin(Vec2 v) {
    // Read before sizeDelta changes, because this corner must stay put. With size 100, pivot 0.5
    // and position 0, a new minimum of -30 gives size 80 and position 10, and the maximum remains
    // 50.
    const Vec2 oldMax = offsetMax();
    sizeDelta = oldMax - v;
    anchoredPosition = v + sizeDelta * pivot;
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 oldMin = offsetMin();
    sizeDelta = v - oldMin;
    anchoredPosition = oldMin + sizeDelta * pivot;
}

void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

RectTransform::Box RectTransform::layoutIn(const Box& parent) const {
    const Vec2 ps = parent.size();
    const Vec2 aMin = parent.min + ps * anchorMin;
    const Vec2 aMax = parent.min + ps * anchorMax;
    return {aMin + offsetMin(), aMax + offsetMax()};
}

RectTransform::Box RectTransform::canvasBox() const {
    const Transform* p = transform().parent();
    // A parent without a RectTransform ends the climb, just as having no parent does.
    const RectTransform* parentRect = p ? p->gameObject().getComponent<RectTransform>() : nullptr;
    if (!parentRect) return layoutIn({{0, 0}, sizeDelta});  // the canvas root: its own size
    return layoutIn(parentRect->canvasBox());
}

}  // namespace engine
