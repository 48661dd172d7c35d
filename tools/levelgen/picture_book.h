#pragma once
/// Letters and pixel pictures for the letter and picture families, drawn in the characters of
/// drawBitmap (pattern_families.h). Designers add pictures here, or draw one in a text file and
/// turn it into a level with `velmora-levelgen --picture FILE`.
#include <string>
#include <vector>

#include "tools/levelgen/pattern_families.h"

namespace levelgen {

struct NamedBitmap {
    std::string name;
    Bitmap bitmap;
};

class PictureBook {
public:
    /// The 5 by 7 glyph of an upper-case letter; empty for anything else.
    static const Bitmap& glyph(char letter);
    /// A word's glyphs side by side, one blank column between.
    static Bitmap word(const std::string& text);
    /// Words the letter family chooses from: single letters and two-letter words, since a
    /// third letter would not fit the platform's width at a size the hole still likes.
    static const std::vector<std::string>& words();
    static const std::vector<NamedBitmap>& pictures();
};

}  // namespace levelgen
