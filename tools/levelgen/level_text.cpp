/*
 * Converts between objects and row text. Writing runs from format through formatRow to
 * formatNumber; reading splits at ';', then ',' and then '@'. A bad field adds a problem and
 * reading goes on, but only a row with all its fields good becomes an object. The pieces are views
 * into the caller's text, which must stay alive during the call.
 */
#include "tools/levelgen/level_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace levelgen {
namespace {

// Gives one piece more than there are separators, empty ones included: "a;b;" yields "a", "b" and
// "". The result is never empty, so parse may call back() on it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

constexpr std::string_view kBlanks = " \t\r\n";

bool isBlank(std::string_view text) {
    return text.find_first_not_of(kBlanks) == std::string_view::npos;
}

// The game's reader allows blanks around every field, and so line breaks between rows.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Anything unprintable is shown escaped so that a message names exactly what the file holds.
std::string quoted(std::string_view text) {
    std::string out = "'";
    // The limit counts bytes of the input, not of the escaped output.
    for (const char c : text.substr(0, 40)) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            // Without the unsigned cast, a byte from 0x80 up could widen to a negative int and
            // print as ffffff80 instead of 80.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    if (text.size() > 40) out += "...";
    return out + "'";
}

// May leave a partial result in value even when it returns false, so callers must drop it; parse
// does so by discarding the row.
bool parseNumber(std::string_view text, float& value) {
    text = trimmed(text);
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars refuses a leading '+', which the game's reader would accept; allow it here too.
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // The end test refuses "1.5x", and isfinite refuses "inf" and "nan", which from_chars reads as
    // numbers. A lone '+' leaves an empty range and fails too.
    return error == std::errc() && end == last && std::isfinite(value);
}

bool parseTriple(std::string_view text, Vec3& value) {
    const auto parts = split(text, '@');
    return parts.size() == 3 && parseNumber(parts[0], value.x) && parseNumber(parts[1], value.y) &&
           parseNumber(parts[2], value.z);
}

}  // namespace

// For example 0.45 prints as "0.450" and becomes "0.45", and 3 goes from "3.000" through "3." to
// "3". Stripping zeros stops at the point, so 10 keeps its own zero.
std::string LevelText::formatNumber(float value) {
    char buffer[32];
    const double rounded = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
    // Negative zero equals 0.0, so -0.0002, which rounds to it, is replaced by plain zero.
    std::snprintf(buffer, sizeof buffer, "%.3f", rounded == 0.0 ? 0.0 : rounded);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string LevelText::formatRow(const LevelObject& object) {
    std::string row(1, object.shape);
    row += ',' + formatNumber(object.scale.x) + '@' + formatNumber(object.scale.y) + '@' +
           formatNumber(object.scale.z);
    row += ',' + formatNumber(object.position.x) + '@' + formatNumber(object.position.y) + '@' +
           formatNumber(object.position.z);
    row += ',' + formatNumber(object.angle) + ',' + object.kind + ';';
    return row;
}

std::string LevelText::format(const std::vector<LevelObject>& objects) {
    std::string text;
    for (const LevelObject& object : objects) text += formatRow(object) + '\n';
    return text;
}

ParsedLevel LevelText::parse(std::string_view text) {
    ParsedLevel level;
    // The last piece is whatever follows the final ';'. It is blank in a well-formed text, because
    // format ends it with a line break.
    auto pieces = split(text, ';');
    const std::string_view tail = pieces.back();
    pieces.pop_back();
    if (!isBlank(tail)) {
        // With "A;B" one closed piece remains, so the unclosed tail is named as row 2.
        level.problems.push_back({static_cast<int>(pieces.size()) + 1,
                                  "has no closing ';', so the game drops it: " + quoted(tail)});
    }
    // all_of is true for an empty list, so a text without any ';' is reported here as well.
    if (std::all_of(pieces.begin(), pieces.end(), isBlank))
        level.problems.push_back({0, "holds no rows"});

    for (size_t i = 0; i < pieces.size(); ++i) {
        // Blank rows are skipped but still use up a number, so messages match positions in the
        // file.
        const int row = static_cast<int>(i) + 1;
        if (isBlank(pieces[i])) continue;  // the game skips blank rows too
        const auto fields = split(pieces[i], ',');
        if (fields.size() != 5) {
            level.problems.push_back({row, "has " + std::to_string(fields.size()) +
                                               " fields instead of 5: " + quoted(pieces[i])});
            continue;
        }
        LevelObject object;
        // Failures only clear this flag, so one row can report several bad fields at once.
        bool good = true;
        const std::string_view shape = trimmed(fields[0]);
        if (shape.size() != 1 || std::string_view("BSCPX").find(shape[0]) == std::string::npos) {
            level.problems.push_back(
                {row, "shape " + quoted(shape) +
                          " is not one of B S C P X (the game would build a cube)"});
            good = false;
        } else {
            object.shape = shape[0];
        }
        if (!parseTriple(fields[1], object.scale)) {
            level.problems.push_back(
                {row, "scale " + quoted(fields[1]) + " is not three numbers joined by '@'"});
            good = false;
        }
        if (!parseTriple(fields[2], object.position)) {
            level.problems.push_back(
                {row, "position " + quoted(fields[2]) + " is not three numbers joined by '@'"});
            good = false;
        }
        if (!parseNumber(fields[3], object.angle)) {
            level.problems.push_back({row, "angle " + quoted(fields[3]) + " is not a number"});
            good = false;
        }
        const std::string_view kind = trimmed(fields[4]);
        // Inner blanks are refused, so "1 2" fails while " 1 " passes as "1".
        if (kind.empty() || kind.find_first_of(kBlanks) != std::string_view::npos) {
            level.problems.push_back(
                {row, "kind " + quoted(fields[4]) + " must be a plain word such as 0, 1, 2 or 3"});
            good = false;
        } else {
            object.kind = std::string(kind);
        }
        if (good) {
            // Both lists grow together: rows[i] must stay the row number of objects[i].
            level.objects.push_back(object);
            level.rows.push_back(row);
        }
    }
    return level;
}

}  // namespace levelgen
