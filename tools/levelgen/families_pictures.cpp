// Letters and pixel pictures: a bitmap drawn cell by cell on the platform.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/levelgen/pattern_families.h"
#include "tools/levelgen/picture_book.h"

namespace levelgen {
namespace {

// drawFitted shrinks objects down to this size before it gives up.
constexpr float kSmallest = 0.3f;

bool squareShape(char shape) {
    return shape == 'B' || shape == 'P';
}

// The widest footprint any cell of the bitmap can hold, which sets the smallest pitch.
float widestFootprint(const Bitmap& bitmap, float size, char mainShape) {
    bool square = false;
    for (const std::string& line : bitmap) {
        for (const char c : line) {
            square = square || c == 'x' || c == 'p' || (c == '#' && squareShape(mainShape));
        }
    }
    return square ? size * std::sqrt(2.0f) : size;
}

size_t bitmapColumns(const Bitmap& bitmap) {
    size_t columns = 0;
    for (const std::string& line : bitmap) columns = std::max(columns, line.size());
    return columns;
}

// The word or picture whose Kill count is nearest the brief, among those that fit the region,
// picked at random from all that come within a third of it.
template <typename Candidate, typename BitmapOf>
const Candidate* chooseBitmap(const std::vector<Candidate>& candidates, BitmapOf bitmapOf,
                              const Region& region, const PatternBrief& brief, Rng& rng,
                              bool allowSaves) {
    std::vector<const Candidate*> close;
    const Candidate* nearest = nullptr;
    int nearestMiss = 1 << 30;
    for (const Candidate& candidate : candidates) {
        const Bitmap& bitmap = bitmapOf(candidate);
        const bool hasSave = std::any_of(bitmap.begin(), bitmap.end(), [](const std::string& line) {
            return line.find('S') != std::string::npos;
        });
        if (hasSave && !allowSaves) continue;
        if (fitCell(bitmap, region, kSmallest, 'S', 0.9f) <= 0.0f) continue;
        const int kills = bitmapKills(bitmap);
        const int miss = std::abs(kills - brief.kills);
        if (miss * 3 <= brief.kills) close.push_back(&candidate);
        if (miss < nearestMiss) {
            nearestMiss = miss;
            nearest = &candidate;
        }
    }
    if (!close.empty())
        return close[static_cast<size_t>(rng.between(0, static_cast<int>(close.size()) - 1))];
    return nearest;
}

// Draws the bitmap as large as the brief allows: the size shrinks in 5 cm steps until it fits,
// and round shapes, whose footprints pack closer, take over when square ones cannot fit.
std::string drawFitted(Layout& layout, const Bitmap& bitmap, const Region& region,
                       const PatternBrief& brief, char mainShape, Rng& rng) {
    const float wanted = pickSize(brief, rng);
    for (const char shape : {mainShape, 'S'}) {
        for (float size = wanted; size >= kSmallest - 1e-4f; size -= 0.05f) {
            const float cell = fitCell(bitmap, region, size, shape, 0.9f);
            if (cell > 0.0f) {
                drawBitmap(layout, bitmap, region, cell, size, shape);
                return std::string(" in ") + shapeName(shape) + "s";
            }
        }
    }
    // It does not fit at all: drawn anyway at the brief's size so that the checker names it.
    drawBitmap(layout, bitmap, region, wanted + Layout::defaultGap, wanted, mainShape);
    return std::string(" in ") + shapeName(mainShape) + "s";
}

}  // namespace

int bitmapKills(const Bitmap& bitmap) {
    int kills = 0;
    for (const std::string& line : bitmap) {
        kills += static_cast<int>(std::count_if(line.begin(), line.end(), [](char c) {
            return c == '#' || c == 'o' || c == 'c' || c == 'p';
        }));
    }
    return kills;
}

float fitCell(const Bitmap& bitmap, const Region& region, float size, char mainShape,
              float maxCell) {
    const float footprint = widestFootprint(bitmap, size, mainShape);
    const float columns = static_cast<float>(bitmapColumns(bitmap));
    const float rows = static_cast<float>(bitmap.size());
    float cell = maxCell;
    if (columns > 1) cell = std::min(cell, (region.width() - footprint) / (columns - 1));
    if (rows > 1) cell = std::min(cell, (region.length() - footprint) / (rows - 1));
    if (footprint > region.width() || footprint > region.length()) return 0.0f;
    return cell >= footprint + Layout::defaultGap ? cell : 0.0f;
}

void drawBitmap(Layout& layout, const Bitmap& bitmap, const Region& region, float cell, float size,
                char mainShape) {
    const float columns = static_cast<float>(bitmapColumns(bitmap));
    const float rows = static_cast<float>(bitmap.size());
    for (size_t row = 0; row < bitmap.size(); ++row) {
        const float z = region.centreZ() + (0.5f * (rows - 1) - static_cast<float>(row)) * cell;
        for (size_t column = 0; column < bitmap[row].size(); ++column) {
            const float x =
                region.centreX() + (static_cast<float>(column) - 0.5f * (columns - 1)) * cell;
            switch (bitmap[row][column]) {
                case '#':
                    layout.place(makeObject(mainShape, size, x, z, 0.0f, "0", size));
                    break;
                case 'o':
                    layout.place(makeObject('S', size, x, z, 0.0f, "0"));
                    break;
                case 'c':
                    layout.place(makeObject('C', size, x, z, 0.0f, "0", size));
                    break;
                case 'p':
                    layout.place(makeObject('P', size, x, z, 0.0f, "0"));
                    break;
                case 'S':
                    layout.place(makeObject('S', size, x, z, 0.0f, "1"));
                    break;
                case 'x':
                    layout.place(makeObject('B', size, x, z, 0.0f, "3"));
                    break;
                case '$':
                    layout.place(makeCoin(x, z));
                    break;
                default:
                    break;
            }
        }
    }
}

void buildLetters(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    const std::vector<std::string>& words = PictureBook::words();
    const std::string* word = chooseBitmap(
        words, [](const std::string& w) { return PictureBook::word(w); }, region, brief, rng,
        false);
    if (!word) {
        buildField(layout, region, brief, rng);  // a band too small for any letter
        return;
    }
    const char shape = rng.pick(std::vector<char>{'B', 'B', 'S', 'C'});
    const std::string shapes =
        drawFitted(layout, PictureBook::word(*word), region, brief, shape, rng);
    layout.setPattern("letters \"" + *word + "\"" + shapes);
}

void buildPicture(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    const NamedBitmap* picture = chooseBitmap(
        PictureBook::pictures(), [](const NamedBitmap& p) -> const Bitmap& { return p.bitmap; },
        region, brief, rng, brief.centreSave);
    if (!picture) {
        buildField(layout, region, brief, rng);  // a band too small for any picture
        return;
    }
    const char shape = rng.pick(std::vector<char>{'B', 'B', 'S', 'P', 'C'});
    const std::string shapes = drawFitted(layout, picture->bitmap, region, brief, shape, rng);
    layout.setPattern("picture \"" + picture->name + "\"" + shapes);
}

}  // namespace levelgen
