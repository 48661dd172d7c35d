#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/ui/font.h"

namespace engine {
namespace {

struct Item {
    char32_t cp;
    int run;
    float advance;  // canvas units, kerning with the previous item included
};

struct Line {
    std::vector<Item> items;
    float width = 0;  // without trailing spaces
    float ascent = 0, descent = 0, height = 0;
};

constexpr float kBoldAdvance = 0.025f;  // extra advance of a bold letter, times the size
constexpr float kBoldWeight = 0.06f;    // distance-field threshold shift of bold letters

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// The letters of all runs with their advances.
std::vector<Item> itemsOf(const std::vector<TextRun>& runs, Font& font,
                          const TextLayoutOptions& o) {
    const float base = font.baseSize();
    std::vector<Item> items;
    for (int r = 0; r < int(runs.size()); ++r) {
        const auto& run = runs[r];
        const float k = run.size / base;
        const bool bold = run.bold || o.bold;
        for (char32_t cp : run.text) {
            float adv = 0;
            if (cp != U'\n' && cp != U'\r') {
                adv = font.glyph(cp).advance * k + (bold ? kBoldAdvance * run.size : 0);
                if (!items.empty() && items.back().run == r)
                    adv += font.kerning(items.back().cp, cp) * k;
            }
            items.push_back({cp, r, adv});
        }
    }
    return items;
}

bool hasText(const Line& l) {
    return std::any_of(l.items.begin(), l.items.end(),
                       [](const Item& x) { return !isSpace(x.cp) && x.cp != U'\n'; });
}

// Lines broken at "\n" and, when wrapping, before a word that would pass `maxWidth` (a word
// wider than a whole line breaks between letters).
std::vector<Line> breakLines(const std::vector<Item>& items, bool wrap, float maxWidth) {
    std::vector<Line> lines(1);
    float lineWidth = 0;
    std::size_t i = 0;
    while (i < items.size()) {
        const Item& it = items[i];
        if (it.cp == U'\r') {
            ++i;
            continue;
        }
        if (it.cp == U'\n') {
            lines.back().items.push_back(it);  // keeps the line's run (for an empty line's height)
            lines.back().items.back().advance = 0;
            lines.emplace_back();
            lineWidth = 0;
            ++i;
            continue;
        }
        if (isSpace(it.cp)) {
            lines.back().items.push_back(it);
            lineWidth += it.advance;
            ++i;
            continue;
        }
        // A word: up to the next space or newline.
        std::size_t j = i;
        float wordWidth = 0;
        while (j < items.size() && !isSpace(items[j].cp) && items[j].cp != U'\n')
            wordWidth += items[j++].advance;
        if (wrap && lineWidth + wordWidth > maxWidth + 0.01f && hasText(lines.back())) {
            // Break before the word; the spaces at the break are dropped.
            while (!lines.back().items.empty() && isSpace(lines.back().items.back().cp))
                lines.back().items.pop_back();
            lines.emplace_back();
            lineWidth = 0;
        }
        for (std::size_t k = i; k < j; ++k) {
            if (wrap && lineWidth + items[k].advance > maxWidth + 0.01f && lineWidth > 0 &&
                wordWidth > maxWidth) {
                lines.emplace_back();  // a word wider than the line breaks between letters
                lineWidth = 0;
            }
            lines.back().items.push_back(items[k]);
            lineWidth += items[k].advance;
        }
        i = j;
    }
    return lines;
}

// Each line's width without trailing spaces, and its ascent, descent and height from the
// largest size on it (an empty line takes the size of the run before it); the block's size.
void measureLines(std::vector<Line>& lines, const std::vector<TextRun>& runs, Font& font,
                  float lineSpacing, TextLayoutResult& out) {
    const float base = font.baseSize();
    const float defaultSize = runs.empty() ? base : runs.front().size;
    int lastRun = 0;
    float totalHeight = 0;
    for (auto& l : lines) {
        float w = 0, trimmed = 0;
        for (const auto& it : l.items) {
            w += it.advance;
            if (!isSpace(it.cp)) trimmed = w;
        }
        l.width = trimmed;
        float size = 0;
        for (const auto& it : l.items) size = std::max(size, runs[it.run].size);
        if (!l.items.empty()) lastRun = l.items.back().run;
        if (size == 0) size = runs.empty() ? defaultSize : runs[lastRun].size;
        const float k = size / base;
        l.ascent = font.ascender() * k;
        l.descent = font.descender() * k;
        l.height = font.lineHeight() * k * lineSpacing;
        totalHeight += l.height;
        out.size.x = std::max(out.size.x, l.width);
    }
    out.size.y = totalHeight;
    out.lineCount = int(lines.size());
}

// The glyph quads of the measured lines, the block and each line aligned in the rectangle.
void placeGlyphs(const std::vector<Line>& lines, const std::vector<TextRun>& runs, Font& font,
                 const TextLayoutOptions& o, TextLayoutResult& out) {
    const float base = font.baseSize();
    const float totalHeight = out.size.y;
    const int a = static_cast<int>(o.alignment);
    const int row = a / 3,
              col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 centre, 2 right
    float top = o.rectMax.y;
    if (row == 1) top = 0.5f * (o.rectMin.y + o.rectMax.y) + 0.5f * totalHeight;
    if (row == 2) top = o.rectMin.y + totalHeight;
    for (const auto& l : lines) {
        const float baseline = top - 0.5f * (l.height - (l.ascent - l.descent)) - l.ascent;
        float x = o.rectMin.x;
        if (col == 1) x = 0.5f * (o.rectMin.x + o.rectMax.x) - 0.5f * l.width;
        if (col == 2) x = o.rectMax.x - l.width;
        for (const auto& it : l.items) {
            const auto& run = runs[it.run];
            const Font::Glyph& g = font.glyph(it.cp);
            // Line breaks and tabs are layout, not marks (the font may hold a glyph for them).
            if (g.visible && it.cp >= U' ') {
                const float k = run.size / base;
                const bool bold = run.bold || o.bold;
                GlyphQuad q;
                // The kerning part of the advance shifts this glyph, the rest follows it.
                const float kern =
                    it.advance - g.advance * k - (bold ? kBoldAdvance * run.size : 0);
                q.min = {x + kern + g.bearing.x * k, baseline + (g.bearing.y - g.size.y) * k};
                q.max = q.min + g.size * k;
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                Color c = run.color ? *run.color : o.color;
                if (run.color) c.a *= o.color.a;
                q.color = c;
                q.weight = bold ? kBoldWeight : 0;
                out.quads.push_back(q);
            }
            x += it.advance;
        }
        top -= l.height;
    }
}

}  // namespace

TextLayoutResult layoutText(const std::vector<TextRun>& runs, Font& font,
                            const TextLayoutOptions& o) {
    TextLayoutResult out;
    const float maxWidth = std::max(0.0f, o.rectMax.x - o.rectMin.x);
    std::vector<Line> lines = breakLines(itemsOf(runs, font, o), o.wrap, maxWidth);
    measureLines(lines, runs, font, o.lineSpacing, out);
    placeGlyphs(lines, runs, font, o, out);
    return out;
}

}  // namespace engine
