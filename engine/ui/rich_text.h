#pragma once
/// Rich-text markup of labels: <size=N> (N canvas units, or N% of the label's size),
/// <color=#RRGGBB>, <color=#RRGGBBAA> or a colour name (white, black, red, green, blue, yellow,
/// orange, grey), <b>, and their closing tags, nested. A tag that is not one of these, or that is
/// malformed, is kept as literal text; a stray closing tag is dropped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct TextRun {
    std::u32string text;
    float size = 0;
    std::optional<Color> color;  ///< none: the label's colour
    bool bold = false;
    bool operator==(const TextRun&) const = default;
};

/// Splits text into runs of one style. With rich false the whole text is one plain run.
std::vector<TextRun> parseRichText(std::string_view text, float baseSize, bool rich = true);
/// The text without its markup (what a plain label would show).
std::string stripRichText(std::string_view text);
/// "#RRGGBB", "#RRGGBBAA" (the # optional) or a colour name; none when malformed.
std::optional<Color> parseColorTag(std::string_view value);

std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

}  // namespace engine
