#pragma once
/// A text widget: text in its rectangle with a font size (canvas units), colour, alignment,
/// wrapping at the rectangle's width, and rich-text markup (<size=N>, <color=#hex>, <b>) when
/// richText is set. Glyphs come from the game font's distance-field atlas. Measurement works
/// without a GPU. By default labels do not catch presses (raycastTarget false).
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine {

class Label : public Graphic {
public:
    Label() { raycastTarget = false; }

    std::string text;
    float fontSize = 40;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    bool richText = true;
    bool bold = false;  ///< the whole text in faux bold
    float lineSpacing = 1.0f;

    /// Width and height of the text laid out without wrapping (canvas units).
    Vec2 preferredSize();
    float preferredWidth() { return preferredSize().x; }
    float preferredHeight() { return preferredSize().y; }
    /// The text laid out in a rectangle (layout space), as it would be drawn.
    TextLayoutResult layout(const RectTransform::Box& box);

    void populate(UiMesh& mesh, const UiNode& node, float alpha) override;
};

}  // namespace engine
