/*
 * Turns marked-up label text into runs of uniform style, and converts between UTF-8 and code
 * points. The parser scans bytes left to right: a recognised tag changes the current style, and
 * anything else is decoded into a pending buffer. That buffer becomes a run, or extends the
 * previous one, just before a style change and at the end. Stripping markup reuses the same parser
 * and re-encodes the run texts, so both agree on what counts as a tag. No state is kept between
 * calls.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/hex_digit.h"

namespace engine {

// The lead byte's high bits give the number of continuation bytes, each of which adds six bits.
// For example C3 A9 starts with 3, then (3 << 6) | 0x29 gives U+00E9.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // Each pass consumes at least one byte and emits one code point, so the byte count is an upper
    // bound.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = -1;
        char32_t cp = 0;
        if (c < 0x80) {
            extra = 0, cp = c;
        } else if ((c >> 5) == 0x6) {
            extra = 1, cp = c & 0x1F;
        } else if ((c >> 4) == 0xE) {
            extra = 2, cp = c & 0x0F;
        } else if ((c >> 3) == 0x1E) {
            extra = 3, cp = c & 0x07;
        }
        // A stray continuation byte leaves extra at -1, and a sequence cut off by the end of the
        // input fails here before any byte past the end is read.
        bool ok = extra >= 0 && i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        // After a bad sequence only the lead byte is skipped, so a valid character right behind it
        // is still decoded.
        i += ok ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trimQuotes(std::string_view v) {
    // The length check keeps a lone quote from matching itself as both ends, which would make
    // size() - 2 wrap around.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The style in force at a point in the text; opening tags save a copy of it on their own stack.
struct Style {
    float size;
    std::optional<Color> color;
    bool bold;
};

}  // namespace

std::optional<Color> parseColorTag(std::string_view v) {
    v = trimQuotes(v);
    const std::string name = lower(v);
    if (name == "white") return Color(1, 1, 1);
    if (name == "black") return Color(0, 0, 0);
    if (name == "red") return Color(1, 0, 0);
    if (name == "green") return Color(0, 0.5f, 0);
    if (name == "blue") return Color(0, 0, 1);
    if (name == "yellow") return Color(1, 0.92f, 0.016f);
    if (name == "orange") return Color(1, 0.65f, 0);
    if (name == "grey" || name == "gray") return Color(0.5f, 0.5f, 0.5f);
    if (!v.empty() && v.front() == '#') v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    // Alpha starts at 1, so six digits give an opaque colour.
    float ch[4] = {1, 1, 1, 1};
    // The length is 6 or 8 here, so v[i + 1] stays in range. "80" becomes 128 / 255, about 0.5.
    for (std::size_t i = 0; i < v.size(); i += 2) {
        const int hi = hexDigit(v[i]), lo = hexDigit(v[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        ch[i / 2] = float(hi * 16 + lo) / 255.0f;
    }
    return Color(ch[0], ch[1], ch[2], ch[3]);
}

std::vector<TextRun> parseRichText(std::string_view text, float baseSize, bool rich) {
    std::vector<TextRun> runs;
    std::vector<Style> sizeStack, colorStack, boldStack;
    Style cur{baseSize, std::nullopt, false};
    std::u32string pending;
    // Must run before cur changes, since the pending text belongs to the old style. Equal
    // neighbours are merged, so an empty pair such as <b></b> does not split a run.
    auto flush = [&] {
        if (pending.empty()) return;
        if (!runs.empty() && runs.back().size == cur.size && runs.back().color == cur.color &&
            runs.back().bold == cur.bold) {
            runs.back().text += pending;
        } else {
            runs.push_back({pending, cur.size, cur.color, cur.bold});
        }
        pending.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            const auto close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                const auto eq = tag.find('=');
                const std::string key = lower(tag.substr(0, eq));
                const std::string_view value =
                    eq == std::string_view::npos ? std::string_view{} : tag.substr(eq + 1);
                bool handled = true;
                if (key == "b" && eq == std::string_view::npos) {
                    flush();
                    boldStack.push_back(cur);
                    cur.bold = true;
                } else if (key == "/b") {
                    flush();
                    if (!boldStack.empty()) boldStack.pop_back();
                    // Bold depends on nesting depth alone: with <b><b>x</b>y</b>, y is still bold.
                    cur.bold = !boldStack.empty();
                } else if (key == "size" && !value.empty()) {
                    std::string_view v = trimQuotes(value);
                    const bool percent = !v.empty() && v.back() == '%';
                    if (percent) v.remove_suffix(1);
                    float n = 0;
                    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                    // The whole value must be a number, so "12px" is refused. Refusing before the
                    // flush leaves style and pending text untouched, and the tag is then copied as
                    // literal text.
                    if (ec != std::errc() || p != v.data() + v.size() || n < 0) {
                        handled = false;
                    } else {
                        flush();
                        sizeStack.push_back(cur);
                        // A percentage applies to the size in force, so nested ones multiply: 50%
                        // inside 50% of 40 gives 10.
                        cur.size = percent ? cur.size * n / 100.0f : n;
                    }
                } else if (key == "/size") {
                    flush();
                    if (!sizeStack.empty()) {
                        // Only the size is restored from the saved style, so a colour or bold tag
                        // opened in between stays in effect when tags overlap.
                        cur.size = sizeStack.back().size;
                        sizeStack.pop_back();
                    }
                } else if (key == "color" && !value.empty()) {
                    const auto c = parseColorTag(value);
                    if (!c) {
                        handled = false;
                    } else {
                        flush();
                        colorStack.push_back(cur);
                        cur.color = c;
                    }
                } else if (key == "/color") {
                    flush();
                    if (!colorStack.empty()) {
                        cur.color = colorStack.back().color;
                        colorStack.pop_back();
                    }
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Literal text up to the next '<' (or this '<' itself when it opened no tag).
        const auto next = rich ? text.find('<', i + 1) : std::string_view::npos;
        const auto end = next == std::string_view::npos ? text.size() : next;
        pending += decodeUtf8(text.substr(i, end - i));
        i = end;
    }
    flush();
    return runs;
}

std::string stripRichText(std::string_view text) {
    std::u32string all;
    // The base size of 1 is arbitrary, as only the text of the runs is used.
    for (const auto& r : parseRichText(text, 1, true)) all += r.text;
    return encodeUtf8(all);
}

}  // namespace engine
