/*
 * Turns the label's text into glyph quads by parsing its markup into runs and laying them out with
 * the default font. Drawing, measuring and layout take the same path and differ only in the
 * options they pass, so an option that changes glyph size or spacing, such as bold, has to be set
 * in all three.
 */
#include "engine/ui/label.h"

#include "engine/ui/font.h"

namespace engine {

TextLayoutResult Label::layout(const RectTransform::Box& box) {
    TextLayoutOptions o;
    o.rectMin = box.min;
    o.rectMax = box.max;
    o.alignment = alignment;
    o.wrap = wrap;
    o.lineSpacing = lineSpacing;
    o.color = _color;
    o.bold = bold;
    return layoutText(parseRichText(text, fontSize, richText), Font::defaultFont(), o);
}

Vec2 Label::preferredSize() {
    // Rectangle and colour stay at their defaults: without wrapping, the measured size depends on
    // neither.
    TextLayoutOptions o;
    o.wrap = false;
    o.lineSpacing = lineSpacing;
    o.bold = bold;
    return layoutText(parseRichText(text, fontSize, richText), Font::defaultFont(), o).size;
}

void Label::populate(UiMesh& mesh, const UiNode& node, float alpha) {
    if (text.empty()) return;
    const Color c = drawColor(alpha);
    if (c.a <= 0.002f) return;
    TextLayoutOptions o;
    o.rectMin = node.box.min;
    o.rectMax = node.box.max;
    o.alignment = alignment;
    o.wrap = wrap;
    o.lineSpacing = lineSpacing;
    o.color = c;
    o.bold = bold;
    const auto result = layoutText(parseRichText(text, fontSize, richText), Font::defaultFont(), o);
    mesh.begin(UiPass::Glyph);
    const Vec2 half = node.box.size() * 0.5f;
    for (const auto& q : result.quads) {
        // Tagged colours keep their own rgb; the label's tint and group alpha still apply.
        Color qc = q.color;
        // Untagged quads received c during layout and pass unchanged. Alpha is not touched because
        // layoutText has already multiplied a tagged colour's alpha by c.a.
        if (qc.r != c.r || qc.g != c.g || qc.b != c.b) {
            qc.r *= _tint.r;
            qc.g *= _tint.g;
            qc.b *= _tint.b;
        }
        // Glyph atlas rows run top-down: the quad's bottom samples uvMax.y.
        quad(mesh, node, q.min, q.max, {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}, qc, q.weight,
             Vec4(half, 0, 0), node.box);
    }
}

}  // namespace engine
