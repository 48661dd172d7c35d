// Label measurement and text layout without a GPU, and the fill polygons of images.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/font.h"
#include "engine/ui/icons.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text_layout.h"

using namespace engine;

namespace {

// Lays out text with the default font and reads back line counts, sizes and glyph quads, then
// checks image outlines by their area. Each text case turns markup into runs with parseRichText
// and hands them to layoutText with a TextLayoutOptions. The wrapping test keeps changing one
// options object, so its later layouts depend on the settings made before them. The area helper
// works on any simple outline and lets the fill tests ignore vertex order.
float polygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The index wraps so the last vertex pairs with the first and closes the outline. An empty
        // polygon never enters the loop, so there is no modulo by zero and the area is 0.
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    // The sum is twice the signed area and its sign follows the winding, so the absolute value
    // makes clockwise and counter-clockwise outlines equal.
    return std::abs(a) * 0.5f;
}

TEST(UiText, TheGameFontLoadsAndHasMetrics) {
    Font& f = Font::defaultFont();
    ASSERT_TRUE(f.valid());
    EXPECT_GT(f.ascender(), 0);
    EXPECT_LT(f.descender(), 0);
    EXPECT_GT(f.glyph(U'A').advance, 0);
    EXPECT_TRUE(f.glyph(U'A').visible);
    EXPECT_FALSE(f.glyph(U' ').visible);
}

TEST(UiText, LabelWidthGrowsWithTextAndSizeHeadless) {
    Engine engine;
    auto* label = engine.scene().createObject("l")->addComponent<Label>();
    label->fontSize = 40;
    label->text = "1";
    const float one = label->preferredWidth();
    label->text = "1250";
    const float four = label->preferredWidth();
    EXPECT_GT(one, 10);
    // Digits may differ in width, so four of them need only come within 0.3 of a digit of four
    // times the "1".
    EXPECT_NEAR(four, 4 * one, one * 0.3f);
    label->fontSize = 80;
    EXPECT_NEAR(label->preferredWidth(), 2 * four, 1.0f);
    // Markup is not measured; a smaller run is narrower.
    label->text = "<color=#ff0000>1250</color>";
    EXPECT_NEAR(label->preferredWidth(), 2 * four, 1.0f);
    label->text = "12<size=40>50</size>";
    // Two digits stay at 80 and two drop to 40, so the width is about 1.5 times four, well under
    // the 2 times four of the uniform text.
    EXPECT_LT(label->preferredWidth(), 2 * four - 10);
    EXPECT_GT(label->preferredHeight(), 80);
}

TEST(UiText, WrappingBreaksAtSpacesWithinTheWidthAndAlignmentPlacesLines) {
    std::vector<TextRun> runs = parseRichText("TAP TO PLAY THE GAME", 40);
    TextLayoutOptions o;
    o.rectMin = {0, 0};
    o.rectMax = {200, 400};
    o.alignment = TextAlignment::UpperLeft;
    const auto wrapped = layoutText(runs, Font::defaultFont(), o);
    EXPECT_GT(wrapped.lineCount, 1);
    for (const auto& q : wrapped.quads) {
        // Five units of slack let a quad overhang the rectangle slightly.
        EXPECT_GE(q.min.x, -5.0f);
        EXPECT_LE(q.max.x, 205.0f);
        EXPECT_LE(q.max.y, 405.0f);
    }
    o.wrap = false;
    const auto oneLine = layoutText(runs, Font::defaultFont(), o);
    EXPECT_EQ(oneLine.lineCount, 1);
    // Without wrapping the line runs past the 200-wide rectangle, and the reported size is the
    // full width, not the clipped one.
    EXPECT_GT(oneLine.size.x, 200);
    // Right alignment puts the line's end at the right edge.
    o.wrap = true;
    o.alignment = TextAlignment::LowerRight;
    const auto right = layoutText(parseRichText("AB", 40), Font::defaultFont(), o);
    float maxX = 0, minY = 1e9f;
    for (const auto& q : right.quads)
        maxX = std::max(maxX, q.max.x), minY = std::min(minY, q.min.y);
    EXPECT_NEAR(maxX, 200, 10);
    // Y grows upwards here, so a lower alignment puts the quads near y = 0.
    EXPECT_LT(minY, 20);
    // Explicit line breaks, which draw nothing themselves (a stray mark after the line's end).
    const auto broken = layoutText(parseRichText("A\nB\n\nC\r\n", 40), Font::defaultFont(), o);
    // Four newlines make five lines: A, B, an empty one, C and an empty last one. The carriage
    // return adds neither a line nor a quad.
    EXPECT_EQ(broken.lineCount, 5);
    EXPECT_EQ(broken.quads.size(), 3u);
    for (const char* text : {"V 0.1.0\n1c9f1e68", "\tA"}) {
        SCOPED_TRACE(text);
        std::size_t visible = 0;
        // Spaces, tabs and newlines are at or below ' ', so the first text counts 6 + 8 = 14 quads
        // and the second 1.
        for (char ch : std::string(text)) visible += ch > ' ' ? 1 : 0;
        EXPECT_EQ(layoutText(parseRichText(text, 40), Font::defaultFont(), o).quads.size(),
                  visible);
    }
}

TEST(UiText, ColourTagsColourTheirGlyphsAndTheLabelAlphaStillApplies) {
    TextLayoutOptions o;
    o.rectMax = {1000, 100};
    o.color = {1, 1, 1, 0.5f};
    const auto r =
        layoutText(parseRichText("A<color=#00ff00>B</color>", 40), Font::defaultFont(), o);
    ASSERT_EQ(r.quads.size(), 2u);
    EXPECT_EQ(r.quads[0].color, Color(1, 1, 1, 0.5f));
    // The tag replaces red, green and blue, while the alpha of 0.5 still comes from the options.
    EXPECT_EQ(r.quads[1].color, Color(0, 1, 0, 0.5f));
}

TEST(UiImage, FillPolygonsCoverTheirShareOfTheRectangle) {
    const RectTransform::Box box{{0, 0}, {200, 100}};
    EXPECT_NEAR(polygonArea(Image::fillPolygon(box, FillMethod::None, 1, true, 0)), 20000, 1);
    EXPECT_NEAR(polygonArea(Image::fillPolygon(box, FillMethod::Horizontal, 0.3f, true, 0)), 6000,
                1);
    const auto fromRight = Image::fillPolygon(box, FillMethod::Horizontal, 0.25f, true, 1);
    // Origin 1 fills from the right: a quarter of 200 is 50, so the filled part starts at x = 150.
    EXPECT_NEAR(fromRight[0].x, 150, 1e-3f);
    EXPECT_NEAR(polygonArea(Image::fillPolygon(box, FillMethod::Vertical, 0.5f, true, 0)), 10000,
                1);
    EXPECT_TRUE(Image::fillPolygon(box, FillMethod::Radial360, 0, true, 0).empty());
    // Radial: clockwise from the top; on a square each eighth is an equal triangle.
    const RectTransform::Box sq{{-50, -50}, {50, 50}};
    // Steps of an eighth end on a corner or an edge midpoint, and each adds a triangle of 50 * 50
    // / 2 = 1250.
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f})
        EXPECT_NEAR(polygonArea(Image::fillPolygon(sq, FillMethod::Radial360, amount, true, 0)),
                    10000 * amount, 2)
            << amount;
    // A quarter, clockwise, lies in the top-right quadrant; counter-clockwise in the top-left.
    for (Vec2 p : Image::fillPolygon(sq, FillMethod::Radial360, 0.25f, true, 0))
        EXPECT_GE(p.x, -1e-3f);
    for (Vec2 p : Image::fillPolygon(sq, FillMethod::Radial360, 0.25f, false, 0))
        EXPECT_LE(p.x, 1e-3f);
}

TEST(UiImage, IconsHaveShapeInsideTheirBox) {
    for (int i = 1; i < int(Icon::Count); ++i) {
        const Icon icon = Icon(i);
        // The distance is negative inside a shape. A hollow icon may have nothing at the centre
        // itself, so an edge within 0.9 of it is enough.
        EXPECT_LT(IconAtlas::distance(icon, {0, 0}) - 0.9f, 0.0f)
            << i;  // something near the centre
        EXPECT_GT(IconAtlas::distance(icon, {0.99f, 0.99f}), -0.02f) << i;  // the corner is outside
    }
    const AlphaAtlas& a = IconAtlas::instance().atlas();
    EXPECT_EQ(a.pixels.size(), std::size_t(a.width) * a.height);
}

}  // namespace
