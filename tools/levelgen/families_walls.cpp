// Walls and mazes of plain obstacles, with the Kill objects scattered in the lanes between.
#include <algorithm>
#include <cmath>

#include "game/core/level_space.h"
#include "tools/levelgen/hole_reach.h"
#include "tools/levelgen/pattern_families.h"

namespace levelgen {
namespace {

constexpr float kPostSize = 0.5f;
constexpr float kPostPitch = 0.53f;
// Free width of an opening: the hole's mouth, its safety margin on both sides, and some room
// for a finger that does not steer straight.
constexpr float kOpening = 2.0f * (level_space::holeRadius + HoleReach::safetyMargin) + 0.4f;
// Rows of posts stand this far apart, so that the hole can travel along the lane between two.
constexpr float kLaneLength = 2.6f;
// How close the hole's centre may come to a row of posts.
constexpr float kKeepOff = level_space::holeRadius + HoleReach::safetyMargin + 0.5f * kPostSize;

struct Span {
    float from;
    float to;
};

// A row of posts across the region at z, left open over the given spans of x.
void wallAcross(Layout& layout, const Region& region, float z, const std::vector<Span>& openings,
                float height) {
    const float r = 0.5f * kPostSize;
    for (float x = region.minX + r; x <= region.maxX - r + 1e-4f; x += kPostPitch) {
        const bool open = std::any_of(openings.begin(), openings.end(), [&](const Span& s) {
            return x + r > s.from && x - r < s.to;
        });
        if (!open) layout.place(makeObject('C', kPostSize, x, z, 0.0f, "3", height));
    }
}

// A row of posts along the region at x, from z `from` to z `to`.
void wallAlong(Layout& layout, float x, float from, float to, float height) {
    const float r = 0.5f * kPostSize;
    for (float z = from + r; z <= to - r + 1e-4f; z += kPostPitch) {
        layout.place(makeObject('C', kPostSize, x, z, 0.0f, "3", height));
    }
}

// Where up to `wanted` rows of posts go across the region: the last far enough from the far end
// that the hole can pass behind it, each a lane's length before the next, the first leaving
// room in front of it for Kill objects.
std::vector<float> wallRows(const Region& region, int wanted) {
    const float farthestHole = level_space::halfLength - level_space::holeRadius;
    const float last = std::min(region.maxZ - 1.2f, farthestHole - kKeepOff - 0.4f);
    std::vector<float> rows;
    for (int i = 0; i < wanted; ++i) {
        const float z = last - kLaneLength * static_cast<float>(i);
        if (z < region.minZ + 0.6f) break;
        rows.insert(rows.begin(), z);
    }
    return rows;
}

}  // namespace

void buildWalls(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    // Easier levels have one row with a wide opening anywhere; harder ones two rows with narrow
    // openings on alternate sides, so that the hole must cross the platform between them.
    const bool easy = brief.difficulty < 0.45f;
    const std::vector<float> rows = wallRows(region, easy ? 1 : 2);
    const float height = rng.uniform(0.5f, 0.9f);
    bool left = rng.chance(0.5f);
    for (const float z : rows) {
        Span opening;
        if (easy) {
            const float wide = kOpening + 0.6f;
            opening.from = rng.uniform(region.minX - 0.3f, region.maxX - wide + 0.3f);
            opening.to = opening.from + wide;
        } else {
            const float side = left ? region.minX : region.maxX - kOpening;
            const float shift = rng.uniform(0.0f, 0.8f) * (left ? 1.0f : -1.0f);
            opening = {side + shift, side + shift + kOpening};
            left = !left;
        }
        wallAcross(layout, region, z, {opening}, height);
    }
    const int kills = scatterKills(layout, region, brief.kills, brief, "BSCP", rng);
    layout.setPattern("walls (" + std::to_string(rows.size()) +
                      (rows.size() == 1 ? " row" : " rows") + " of posts, " +
                      std::to_string(kills) + " Kill objects around)");
}

void buildMaze(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    const float height = rng.uniform(0.5f, 0.9f);
    const int variant = rng.between(0, 2);
    std::string name;
    if (variant == 0) {
        // Serpentine: each wall is open at one end only, alternately, so the hole zigzags.
        const std::vector<float> rows = wallRows(region, 2);
        bool left = rng.chance(0.5f);
        for (const float z : rows) {
            const Span opening = left ? Span{region.minX - 1.0f, region.minX + kOpening}
                                      : Span{region.maxX - kOpening, region.maxX + 1.0f};
            wallAcross(layout, region, z, {opening}, height);
            left = !left;
        }
        name = "serpentine maze of " + std::to_string(rows.size()) + " walls";
    } else if (variant == 1) {
        // A divider down the middle, open only at the near end: one side, round, the other.
        const float from = region.minZ + rng.uniform(0.0f, 0.25f * region.length());
        wallAlong(layout, region.centreX(), from, region.maxZ, height);
        name = "divided maze";
    } else {
        // A forest of posts the hole weaves between.
        const float spacing =
            2.0f * (level_space::holeRadius + HoleReach::safetyMargin + 0.5f * kPostSize) + 0.35f;
        const float shift = rng.uniform(-0.3f, 0.3f);
        int row = 0;
        for (float z = region.minZ + 0.6f; z <= region.maxZ - 0.3f; z += 0.9f * spacing, ++row) {
            const float offset = (row % 2 == 0 ? 0.0f : 0.5f * spacing) + shift;
            for (float x = region.centreX() - 2.0f * spacing + offset; x <= region.maxX - 0.3f;
                 x += spacing) {
                if (x < region.minX + 0.3f) continue;
                layout.place(makeObject('C', kPostSize, x, z, 0.0f, "3", height));
            }
        }
        name = "forest of posts";
    }
    const int kills = scatterKills(layout, region, brief.kills, brief, "BSCP", rng);
    layout.setPattern(name + " (" + std::to_string(kills) + " Kill objects)");
}

}  // namespace levelgen
