#pragma once
/// Base of the drawn widgets (Image, Label): a colour, whether it catches presses, and the
/// geometry it adds to the interface mesh. Needs a RectTransform on its object (added if missing).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_mesh.h"
#include "engine/ui/ui_node.h"

namespace engine {

class Graphic : public Component {
public:
    Color color() const { return _color; }
    void setColor(Color c) { _color = c; }
    /// Catches presses (the topmost such widget under the pointer takes a press).
    bool raycastTarget = true;

    /// A multiplier set by selectables for their pressed and disabled looks.
    Color tint() const { return _tint; }
    void setTint(Color c) { _tint = c; }

    /// Adds this widget's triangles; alpha is the canvas groups' alpha.
    virtual void populate(UiMesh& mesh, const UiNode& node, float alpha) = 0;

protected:
    void awake() override;
    Color drawColor(float alpha) const {
        return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b,
                _color.a * _tint.a * alpha};
    }
    /// Adds a quad to the current element: corners in layout space, uvs, colour, extra weight
    /// (glyphs), local coords and shape relative to the widget rectangle `box`.
    static void quad(UiMesh& mesh, const UiNode& node, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
                     Color c, float weight, Vec4 shape, const RectTransform::Box& box);
    static UiVertex vertex(const UiNode& node, Vec2 p, Vec2 uv, Color c, float weight, Vec4 shape,
                           const RectTransform::Box& box);

    Color _color = Color::white();
    Color _tint = Color::white();
};

}  // namespace engine
