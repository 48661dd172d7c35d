#pragma once
/// The pattern families levels are made from. Each family is one function that lays out Kill
/// objects (and, where the family is built around them, its own obstacles or Save objects) in a
/// region of the platform; Save objects a level asks for beyond those are woven in afterwards
/// (SaveWeaver). To add a family: write its function in one of the families_*.cpp files, add
/// it to Family and to the table in pattern_families.cpp, then name it in the level catalogue.
#include <functional>
#include <string>
#include <vector>

#include "tools/levelgen/layout.h"
#include "tools/levelgen/rng.h"
#include "tools/levelgen/save_weaver.h"

namespace levelgen {

/// What a level asks of its family.
struct PatternBrief {
    int kills = 10;         // how many Kill objects to aim for; families come as close as they can
    float minSize = 0.45f;  // range of Kill object sizes (edge or diameter, level units)
    float maxSize = 0.6f;
    float difficulty = 0.0f;  // 0 for the first chain, 1 for the last
    bool obstacles = false;   // may the family add plain obstacles
    bool centreSave = false;  // may the family put a Save object at the heart of its formation
    int coins = 0;            // bonus levels: coins to lay out
    int saves = 0;            // Save objects the level wants in all
    SaveStyle saveStyle = SaveStyle::none;
};

enum class Family {
    letters,
    picture,
    rings,
    spiral,
    pyramid,
    stacks,
    walls,
    maze,
    field,
    mixed,
    props,
    bonusField,
    bonusRings,
    bonusSpiral,
};

using FamilyBuilder = void (*)(Layout&, const Region&, const PatternBrief&, Rng&);

struct FamilyInfo {
    Family family;
    const char* name;
    FamilyBuilder build;
    const char* description;
};

const FamilyInfo& familyInfo(Family family);
const std::vector<FamilyInfo>& allFamilies();

// The families, by file. Each names what it made through layout.setPattern.
void buildLetters(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildPicture(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildRings(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildSpiral(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildPyramid(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildStacks(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildWalls(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildMaze(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildField(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildMixed(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildProps(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildBonusField(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildBonusRings(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);
void buildBonusSpiral(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng);

// Shared by several families.

/// A size within the brief's range, in steps of 5 cm so that files read cleanly.
float pickSize(const PatternBrief& brief, Rng& rng);
/// Scatters up to `count` Kill objects of the given shapes over the region where they fit and
/// where the hole can still swallow them past the avoided objects already laid out. A level
/// whose Save objects are woven gets them spread over the region first, so that the Kill
/// objects land in between. Returns how many Kill objects it placed.
/// `inside`, when given, narrows the region to a shape (level coordinates in, true to keep).
int scatterKills(Layout& layout, const Region& region, int count, const PatternBrief& brief,
                 const std::string& shapes, Rng& rng, float gap = 0.08f,
                 const std::function<bool(float, float)>& inside = {});
/// A coin: a flat cylinder the bonus pays for.
LevelObject makeCoin(float x, float z);

/// A picture drawn in characters, first line at the far end of the platform:
///   '#' Kill in the level's main shape, 'o' Kill sphere, 'c' Kill cylinder, 'p' Kill pyramid,
///   'S' Save sphere, 'x' obstacle cube, '$' coin, '.' or ' ' empty.
using Bitmap = std::vector<std::string>;
/// Draws a bitmap centred in the region at a fixed cell pitch, objects of `size` in `mainShape`.
void drawBitmap(Layout& layout, const Bitmap& bitmap, const Region& region, float cell, float size,
                char mainShape);
/// The largest pitch (at most `maxCell`) at which the bitmap fits the region, or 0 if none does
/// with objects of `size` in `mainShape` kept apart.
float fitCell(const Bitmap& bitmap, const Region& region, float size, char mainShape,
              float maxCell);
int bitmapKills(const Bitmap& bitmap);

}  // namespace levelgen
