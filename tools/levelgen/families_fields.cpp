// Scattered fields, mixed formations, the composite prop, and the bonus sweeps.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/core/level_space.h"
#include "tools/levelgen/hole_reach.h"
#include "tools/levelgen/pattern_families.h"

namespace levelgen {
namespace {

// Builds formations out of two kinds of placement: objects set at computed spots, such as coins,
// statues or the two halves of a mixed level, and random Kill objects drawn by scatterKills. The
// fixed objects go in first, because scatterKills works around whatever the layout already holds,
// and the pattern text is set last. The builders share one Rng, so adding, removing or reordering
// a draw changes everything drawn after it. Placement may fall short of the brief: a spot that
// does not fit is dropped, and attempts are limited.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kCoinSize = 0.45f;
constexpr float kCoinHeight = 0.12f;

// Size, then angle, then height are drawn in that order, and the height draw happens for 'C'
// alone, so the shape decides how many random numbers are used up.
LevelObject randomKill(char shape, const PatternBrief& brief, float x, float z, Rng& rng) {
    const float size = pickSize(brief, rng);
    // Quarter turns look the same on a cube, so turns are drawn within one quarter.
    const float angle = std::round(rng.uniform(0.0f, 90.0f) / 5.0f) * 5.0f;
    // Cylinders stand between 1 and 1.8 times their width, in steps of 0.05: a size of 0.5 gives
    // heights from 0.5 to 0.9. Other shapes are as high as they are wide.
    const float height =
        shape == 'C' ? std::round(rng.uniform(size, 1.8f * size) / 0.05f) * 0.05f : size;
    return makeObject(shape, size, x, z, angle, "0", height);
}

// Fields grow tighter with difficulty: early ones leave room to see each object.
float fieldGap(const PatternBrief& brief) {
    // Falls from 0.35 at difficulty 0 to 0.1 at difficulty 1; a difficulty of 0.4 gives 0.25.
    return 0.35f - 0.25f * brief.difficulty;
}

}  // namespace

// Rounding to steps of 0.05 can leave the brief's range, so the clamp comes after it. With a
// minimum of 0.42, a draw of 0.42 rounds to 0.40 and is brought back to 0.42, which means a limit
// off the grid can itself be returned.
float pickSize(const PatternBrief& brief, Rng& rng) {
    const float size = std::round(rng.uniform(brief.minSize, brief.maxSize) / 0.05f) * 0.05f;
    return std::clamp(size, brief.minSize, brief.maxSize);
}

LevelObject makeCoin(float x, float z) {
    return makeObject('C', kCoinSize, x, z, 0.0f, "2", kCoinHeight);
}

// Draws random spots, up to 80 for each object asked for, and keeps those that pass the mask, the
// gap and the reach test. Returns how many were placed, which may be less than count, so callers
// that care must compare. A count of zero or less places no Kill objects. The shapes string must
// not be empty; a letter written twice is drawn twice as often, so "BBP" gives 'B' two times in
// three.
int scatterKills(Layout& layout, const Region& region, int count, const PatternBrief& brief,
                 const std::string& shapes, Rng& rng, float gap,
                 const std::function<bool(float, float)>& inside) {
    // Woven saves go in before the reach is measured, so that any of them that count as avoided
    // are blocked below. Counting those already in the layout lets a second call top up without
    // doubling them.
    if (brief.saveStyle == SaveStyle::woven && layout.saves() < brief.saves) {
        SaveWeaver::spread(layout, region, brief.saves - layout.saves(), rng);
    }
    // The reach is worked out once per call from the avoided objects present now. Kill objects
    // placed below do not alter it, but an avoided object added after this call would not have
    // been taken into account.
    HoleReach reach;
    for (const LevelObject& o : layout.objects()) {
        if (o.isAvoided())
            reach.block(o.position.x, o.position.z, o.footprintRadius() + HoleReach::layoutSlack);
    }
    reach.flood();
    int placed = 0;
    for (int attempt = 0; attempt < 80 * count && placed < count; ++attempt) {
        const char shape =
            shapes[static_cast<size_t>(rng.between(0, static_cast<int>(shapes.size()) - 1))];
        const float x = rng.uniform(region.minX, region.maxX);
        const float z = rng.uniform(region.minZ, region.maxZ);
        // An empty function means no mask. The test comes before randomKill, so a spot outside the
        // mask costs no further random draws.
        if (inside && !inside(x, z)) continue;
        const LevelObject kill = randomKill(shape, brief, x, z, rng);
        if (!layout.fits(kill, region, gap)) continue;
        if (!reach.canSwallow(x, z, kill.footprintRadius() + HoleReach::layoutSlack)) continue;
        layout.place(kill);
        ++placed;
    }
    return placed;
}

// Picks a mix of shapes and a mask, then leaves the placing to scatterKills. The masks are
// measured from the region's centre in half widths and half lengths, so they stretch with the
// region.
void buildField(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    const float cx = region.centreX();
    const float cz = region.centreZ();
    const float hw = 0.5f * region.width();
    const float hl = 0.5f * region.length();
    const int shapeMix = rng.between(0, 3);
    const std::string shapes = shapeMix == 0   ? "BSCP"
                               : shapeMix == 1 ? "BBP"
                               : shapeMix == 2 ? "SSC"
                                               : "BSCPX";
    std::string mask;
    std::function<bool(float, float)> inside;
    switch (rng.between(0, 4)) {
        case 0:
            mask = "open field";
            break;
        case 1:
            mask = "diamond";
            // In a region 4 wide and 8 long, hw is 2 and hl is 4; a point 1 across and 2 along
            // from the centre gives 0.5 + 0.5 = 1 and lies just on the edge.
            inside = [=](float x, float z) {
                return std::fabs(x - cx) / hw + std::fabs(z - cz) / hl <= 1.0f;
            };
            break;
        case 2:
            mask = "oval";
            inside = [=](float x, float z) {
                const float u = (x - cx) / hw, v = (z - cz) / hl;
                return u * u + v * v <= 1.0f;
            };
            break;
        case 3:
            mask = "cross";
            // The bar along the region takes 40% of its width, the bar across it a quarter of its
            // length.
            inside = [=](float x, float z) {
                return std::fabs(x - cx) < 0.4f * hw || std::fabs(z - cz) < 0.25f * hl;
            };
            break;
        default: {
            mask = "islands";
            std::vector<std::pair<float, float>> islands;
            const int count = rng.between(3, 4);
            for (int i = 0; i < count; ++i) {
                const float z = region.minZ + region.length() * (static_cast<float>(i) + 0.5f) /
                                                  static_cast<float>(count);
                islands.push_back({rng.uniform(region.minX + 1.0f, region.maxX - 1.0f), z});
            }
            // A length of 8 with four islands gives 0.5 * 2 + 0.2 = 1.2. The extra 0.2 makes
            // neighbours overlap a little in z, unless the cap of 1.5 cuts it off.
            const float radius =
                std::min(1.5f, 0.5f * region.length() / static_cast<float>(count) + 0.2f);
            // Captured by value: the list of islands ends with this case, while the function is
            // called after the switch.
            inside = [=](float x, float z) {
                return std::any_of(islands.begin(), islands.end(), [&](const auto& island) {
                    return std::hypot(x - island.first, z - island.second) <= radius;
                });
            };
            break;
        }
    }
    const int kills =
        scatterKills(layout, region, brief.kills, brief, shapes, rng, fieldGap(brief), inside);
    // A mask too small for the count spills over into the rest of the region.
    if (kills < brief.kills)
        scatterKills(layout, region, brief.kills - kills, brief, shapes, rng, fieldGap(brief));
    layout.setPattern("scattered field (" + mask + ")");
}

void buildMixed(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    // Two formations, one behind the other or side by side, whichever gives them squarer room.
    static const std::vector<Family> parts = {Family::rings,  Family::spiral,  Family::pyramid,
                                              Family::stacks, Family::letters, Family::picture,
                                              Family::field};
    constexpr float kPartGap = 0.3f;
    // A region 4 wide is split side by side only when shorter than 6, and then on an even chance.
    const bool sideBySide = region.length() < 1.5f * region.width() ? rng.chance(0.5f) : false;
    std::string names;
    // Family::mixed is not among the parts, so the first pick stands; the second is redrawn until
    // it differs from the first.
    Family previous = Family::mixed;
    for (int part = 0; part < 2; ++part) {
        Family family = rng.pick(parts);
        while (family == previous) family = rng.pick(parts);
        previous = family;
        Region sub = region;
        if (sideBySide) {
            const float width = 0.5f * (region.width() - kPartGap);
            sub.minX = region.minX + static_cast<float>(part) * (width + kPartGap);
            sub.maxX = sub.minX + width;
        } else {
            const float length = 0.5f * (region.length() - kPartGap);
            sub.minZ = region.minZ + static_cast<float>(part) * (length + kPartGap);
            sub.maxZ = sub.minZ + length;
        }
        PatternBrief subBrief = brief;
        // Halves round down, so 25 becomes 12 and 12. The minimum of 3 gives each part something
        // to draw even when the brief is tiny.
        subBrief.kills = std::max(3, brief.kills / 2);
        subBrief.centreSave = false;
        // The copy already holds the first part, so the second is built with those objects in the
        // layout. The part's own pattern text is read from it before the final setPattern replaces
        // it.
        Layout partLayout = layout;
        familyInfo(family).build(partLayout, sub, subBrief, rng);
        layout = partLayout;
        names += (part == 0 ? "" : sideBySide ? " beside " : " behind ") + partLayout.pattern();
    }
    // Two small formations may leave the level short: the rest is scattered around them.
    if (layout.kills() < brief.kills * 4 / 5) {
        // Starts below four fifths, so a brief of 25 is topped up at 19 but not at 20, and then
        // aims for the full count.
        const int more = scatterKills(layout, region, brief.kills - layout.kills(), brief, "BSCP",
                                      rng, fieldGap(brief));
        names += ", " + std::to_string(more) + " scattered around";
    }
    layout.setPattern("mixed: " + names);
}

// Statues must go in before scatterKills, which measures the hole's reach around the avoided
// objects it finds.
void buildProps(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    // Harder levels stand a few props as obstacles, statues to steer round; any two keep room
    // for the hole to pass between them.
    const float spacing =
        2.0f * (level_space::holeRadius + HoleReach::safetyMargin + 0.5f * level_space::propSize) +
        0.3f;
    int statues = 0;
    if (brief.obstacles) {
        const int wanted = rng.between(2, 4);
        for (int attempt = 0; attempt < 200 && statues < wanted; ++attempt) {
            // The first 1.5 of the region's length is kept clear of statues.
            const LevelObject statue =
                makeObject('X', 1.0f, rng.uniform(region.minX, region.maxX),
                           rng.uniform(region.minZ + 1.5f, region.maxZ), 0.0f, "3");
            const bool roomy = std::none_of(
                layout.objects().begin(), layout.objects().end(), [&](const LevelObject& o) {
                    return o.isAvoided() && std::hypot(o.position.x - statue.position.x,
                                                       o.position.z - statue.position.z) < spacing;
                });
            if (roomy && layout.tryPlace(statue, region)) ++statues;
        }
    }
    // A third of the count are props: 30 gives 10 props and 20 others. With a count of 1 the
    // remainder is negative, and scatterKills then places nothing.
    const int props = std::max(2, brief.kills / 3);
    scatterKills(layout, region, props, brief, "X", rng, fieldGap(brief));
    scatterKills(layout, region, brief.kills - props, brief, "BP", rng, fieldGap(brief));
    layout.setPattern("prop garden" +
                      (statues ? " with " + std::to_string(statues) + " statues" : std::string()));
}

void buildBonusField(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    // Coins in lines along the platform, a dense field of Kill objects around them.
    const int lines = rng.between(2, 3);
    // Rounded up, so the lines stay equal: 10 coins on 3 lines make 4 each, up to 12 in all.
    const int perLine = (brief.coins + lines - 1) / lines;
    for (int line = 0; line < lines; ++line) {
        const float x = region.minX + region.width() * (static_cast<float>(line) + 0.5f) /
                                          static_cast<float>(lines);
        for (int k = 0; k < perLine; ++k) {
            const float z = region.minZ + 0.4f +
                            (region.length() - 0.8f) * (static_cast<float>(k) + 0.5f) /
                                static_cast<float>(perLine);
            layout.tryPlace(makeCoin(x, z), region);
        }
    }
    scatterKills(layout, region, brief.kills, brief, "BSCP", rng, 0.04f);
    layout.setPattern("bonus field with " + std::to_string(lines) + " lines of coins");
}

void buildBonusRings(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    // Rings alternate between coins and Kill objects, so a sweep round each ring pays.
    const float size = pickSize(brief, rng);
    const float cz = region.centreZ() + rng.uniform(-1.0f, 1.0f);
    int coins = 0;
    int ring = 0;
    for (float r = 0.6f; r <= 0.5f * region.width() - 0.3f; r += 0.65f, ++ring) {
        // Even rings carry coins until the brief's number is reached; after that every ring is of
        // Kill spheres.
        const bool coinRing = ring % 2 == 0 && coins < brief.coins;
        const float pitch = (coinRing ? kCoinSize : size) + 0.12f;
        const int count = static_cast<int>(std::floor(2.0f * kPi * r / pitch));
        const float phase = rng.uniform(0.0f, 2.0f * kPi);
        for (int k = 0; k < count; ++k) {
            const float a = phase + 2.0f * kPi * static_cast<float>(k) / static_cast<float>(count);
            const float x = region.centreX() + r * std::cos(a);
            const float z = cz + r * std::sin(a);
            if (coinRing) {
                if (coins < brief.coins && layout.tryPlace(makeCoin(x, z), region)) ++coins;
            } else {
                layout.tryPlace(makeObject('S', size, x, z, 0.0f, "0"), region);
            }
        }
    }
    // The rings do not stop at the brief's count, so the shortfall is held at zero or more.
    scatterKills(layout, region, std::max(0, brief.kills - layout.kills()), brief, "BCP", rng,
                 0.04f);
    layout.setPattern("bonus rings of coins and spheres");
}

void buildBonusSpiral(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    // A spiral trail of coins to follow, Kill objects filling the rest.
    const float growth = 0.75f / (2.0f * kPi);
    const float turn = rng.chance(0.5f) ? 1.0f : -1.0f;
    const float stretch = std::clamp(region.length() / region.width(), 1.0f, 1.6f);
    int coins = 0;
    // The angle advances even where a coin does not fit, so the radius keeps growing and the break
    // ends the loop.
    for (float angle = 0.0f; coins < brief.coins;) {
        const float r = 0.4f + growth * angle;
        if (r > 0.5f * region.width() - 0.3f) break;
        const float x = region.centreX() + r * std::cos(turn * angle);
        const float z = region.centreZ() + stretch * r * std::sin(turn * angle);
        if (layout.tryPlace(makeCoin(x, z), region)) ++coins;
        // Divides the wanted step of 0.6 by the spiral's arc length per radian, which keeps coins
        // evenly spaced before stretching: about 1.44 radians at r = 0.4, less further out.
        angle += 0.6f / std::sqrt(r * r + growth * growth);
    }
    scatterKills(layout, region, brief.kills, brief, "BSCP", rng, 0.04f);
    layout.setPattern("bonus spiral of coins");
}

}  // namespace levelgen
