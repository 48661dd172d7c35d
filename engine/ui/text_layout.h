#pragma once
/// Lays out styled runs in a rectangle: lines broken at spaces when wrapping (a word longer than
/// the line is broken between letters), explicit "\n" breaks, alignment of the block and of each
/// line. Units are canvas units, y up. No GPU needed (label measurement works headless).
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rich_text.h"

namespace engine {

class Font;

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct GlyphQuad {
    Vec2 min{0}, max{0};      ///< canvas units, y up
    Vec2 uvMin{0}, uvMax{0};  ///< atlas texels: uvMin top-left, uvMax bottom-right
    Color color;
    float weight = 0;  ///< extra thickness (bold), in distance-field units
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    Vec2 size{0};  ///< width of the widest line, height of all lines
    int lineCount = 0;
};

struct TextLayoutOptions {
    Vec2 rectMin{0}, rectMax{0};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    Color color = Color::white();  ///< runs without a colour take it; every run's alpha is
                                   ///< multiplied by its alpha
    bool bold = false;             ///< the whole text in faux bold
};

TextLayoutResult layoutText(const std::vector<TextRun>& runs, Font& font,
                            const TextLayoutOptions& options);

}  // namespace engine
