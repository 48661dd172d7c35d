#pragma once
/// The interface rectangle of a widget, relative to its parent's rectangle (the canvas at the
/// top): anchors (0..1 of the parent), pivot (0..1 of itself), anchored position and size delta
/// in canvas units, as in the usual game-engine canvas. Corner offsets are derived from these.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    /// Lower-left corner relative to the lower-left anchor, in canvas units.
    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    /// Upper-right corner relative to the upper-right anchor.
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1) - pivot); }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    /// Stretches over the whole parent rectangle.
    void stretch();

    /// This rectangle in canvas units (origin bottom-left of the canvas), from its parents'.
    struct Box {
        Vec2 min{0}, max{0};
        Vec2 size() const { return max - min; }
        Vec2 center() const { return (min + max) * 0.5f; }
        bool contains(Vec2 p) const {
            return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
        }
    };
    /// Lays this rectangle out inside a parent box (local scale and position of the transform
    /// are not part of it; renderers apply the transform's scale about the pivot).
    Box layoutIn(const Box& parent) const;
    /// The rectangle in canvas units, laid out through the parents up to the canvas.
    Box canvasBox() const;
};

}  // namespace engine
