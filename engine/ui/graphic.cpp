/*
 * Turns points and rectangles in a widget's layout space into mesh vertices and triangles for the
 * drawn widgets, and makes sure the object has a RectTransform.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

void Graphic::awake() {
    if (!getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

UiVertex Graphic::vertex(const UiNode& node, Vec2 p, Vec2 uv, Color c, float weight, Vec4 shape,
                         const RectTransform::Box& box) {
    UiVertex v{};
    v.position = node.toCanvasPoint(p);
    v.uv = uv;
    const float ch[4] = {c.r, c.g, c.b, c.a};
    // Colours are clamped and rounded to 8 bits: 0.5 becomes 128.
    for (int i = 0; i < 4; ++i)
        v.color[i] = static_cast<std::uint8_t>(std::clamp(ch[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    // Measured from the untransformed point, so it stays in the same space as the shape's half
    // size.
    v.local = p - box.center();
    v.shape = shape;
    v.weight = weight;
    return v;
}

// uvMin belongs to the lower-left corner, so images stored top row first need their v values
// swapped by the caller. The two triangles share the diagonal from min to max.
void Graphic::quad(UiMesh& mesh, const UiNode& node, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
                   Color c, float weight, Vec4 shape, const RectTransform::Box& box) {
    const auto a =
        mesh.add(vertex(node, {min.x, min.y}, {uvMin.x, uvMin.y}, c, weight, shape, box));
    const auto b =
        mesh.add(vertex(node, {max.x, min.y}, {uvMax.x, uvMin.y}, c, weight, shape, box));
    const auto d =
        mesh.add(vertex(node, {max.x, max.y}, {uvMax.x, uvMax.y}, c, weight, shape, box));
    const auto e =
        mesh.add(vertex(node, {min.x, max.y}, {uvMin.x, uvMax.y}, c, weight, shape, box));
    mesh.triangle(a, b, d);
    mesh.triangle(a, d, e);
    ++mesh.quads;
}

}  // namespace engine
