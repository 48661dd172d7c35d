#pragma once
/// Start and end values of the interface rectangle a move drives; rect is empty when the object
/// has no rectangle, and then the rectangle part of the move does nothing.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

struct Velmora_RectProperties {
    engine::Ref<engine::RectTransform> rect;
    engine::Vec2 startPosition{0}, endPosition{0};  // anchored position
    engine::Vec2 startAnchMin{0}, startAnchMax{0}, startPivot{0};
    engine::Vec2 endAnchMin{0}, endAnchMax{0}, endPivot{0};
    engine::Vec2 startSize{0}, endSize{0};  // size delta
};
