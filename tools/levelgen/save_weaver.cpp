/*
 * Proposes random Save objects and keeps those that fit the layout and leave each Kill object
 * already there within the hole's reach. Both entry points rebuild the blocked area from the
 * layout's avoided objects, test a candidate on a copy of it, and place the candidate only once it
 * has passed. Spreading takes the first candidate that passes, while weaving can compare several
 * and take the one with most Kill objects around it. Attempts are capped, so a crowded region
 * yields fewer objects than asked for.
 */
#include "tools/levelgen/save_weaver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "game/core/level_space.h"
#include "tools/levelgen/hole_reach.h"

namespace levelgen {
namespace {

// Blockers keep this far from every Kill object's centre.
constexpr float kBlockerClearance = 1.4f;
constexpr float kBlockerFallback = 1.1f;
// Woven Save objects stand this far from the Kill object they are woven next to.
constexpr float kWovenNear = 0.8f;
constexpr float kWovenFar = 1.3f;
// Neighbours within this distance make a woven place a good one: between several Kill objects.
constexpr float kNeighbourhood = 1.7f;

HoleReach blockedBy(const Layout& layout) {
    HoleReach reach;
    for (const LevelObject& o : layout.objects()) {
        if (o.isAvoided())
            reach.block(o.position.x, o.position.z, o.footprintRadius() + HoleReach::layoutSlack);
    }
    return reach;
}

// Tests a candidate that is not in the layout yet: it is blocked on a copy of the reach, so the
// caller can use `before` again for the next one. The start must be free before the flood is run.
// With no Kill objects laid out, only that start check can reject.
bool keepsWinnable(const Layout& layout, const HoleReach& before, const LevelObject& save) {
    HoleReach reach = before;
    reach.block(save.position.x, save.position.z, save.footprintRadius() + HoleReach::layoutSlack);
    if (!reach.startFree()) return false;
    reach.flood();
    for (const LevelObject& o : layout.objects()) {
        if (o.isKill() && !reach.canSwallow(o.position.x, o.position.z,
                                            o.footprintRadius() + HoleReach::layoutSlack)) {
            return false;
        }
    }
    return true;
}

float nearestKill(const Layout& layout, float x, float z) {
    float nearest = std::numeric_limits<float>::max();
    for (const LevelObject& o : layout.objects()) {
        if (o.isKill()) nearest = std::min(nearest, std::hypot(o.position.x - x, o.position.z - z));
    }
    // Without Kill objects this is the largest float, which passes any clearance test.
    return nearest;
}

int killsAround(const Layout& layout, float x, float z) {
    int count = 0;
    for (const LevelObject& o : layout.objects()) {
        if (o.isKill() && std::hypot(o.position.x - x, o.position.z - z) <= kNeighbourhood) ++count;
    }
    return count;
}

LevelObject randomSave(float x, float z, Rng& rng) {
    const char shape = rng.pick(std::vector<char>{'S', 'B', 'C', 'P'});
    // Rounds to steps of 0.05: a draw of 0.52 is 10.4 steps, which rounds to 10 and gives 0.50.
    const float size = std::round(rng.uniform(0.45f, 0.6f) / 0.05f) * 0.05f;
    const float angle = std::round(rng.uniform(0.0f, 90.0f) / 5.0f) * 5.0f;
    // Only a cylinder draws a height of its own, so the shape picked also decides how far the
    // random stream advances.
    const float height = shape == 'C' ? std::round(rng.uniform(0.5f, 0.8f) / 0.05f) * 0.05f : size;
    return makeObject(shape, size, x, z, angle, "1", height);
}

}  // namespace

const char* saveStyleName(SaveStyle style) {
    switch (style) {
        case SaveStyle::blockers:
            return "blockers";
        case SaveStyle::woven:
            return "woven";
        default:
            return "none";
    }
}

int SaveWeaver::spread(Layout& layout, const Region& region, int count, Rng& rng) {
    // The hole's full width with its safety margin on both sides, plus 0.1 to spare.
    constexpr float kPassage = 2.0f * (level_space::holeRadius + HoleReach::safetyMargin) + 0.1f;
    int placed = 0;
    for (int attempt = 0; attempt < 80 * count && placed < count; ++attempt) {
        const LevelObject save = randomSave(rng.uniform(region.minX, region.maxX),
                                            rng.uniform(region.minZ, region.maxZ), rng);
        // Distances are between centres, so both footprints are added to the passage to leave the
        // gap clear from edge to edge.
        const bool roomy = std::none_of(
            layout.objects().begin(), layout.objects().end(), [&](const LevelObject& o) {
                return o.isAvoided() &&
                       std::hypot(o.position.x - save.position.x, o.position.z - save.position.z) <
                           kPassage + o.footprintRadius() + save.footprintRadius();
            });
        // The flood behind the last test is the costly part, so the cheaper checks come first.
        if (!roomy || !layout.fits(save, region, 0.08f) ||
            !keepsWinnable(layout, blockedBy(layout), save))
            continue;
        layout.place(save);
        ++placed;
    }
    return placed;
}

int SaveWeaver::weave(Layout& layout, const Region& region, int count, SaveStyle style, Rng& rng) {
    // The woven style picks from the list of Kill objects, and a pick from an empty list would
    // read out of bounds.
    if (style == SaveStyle::none || layout.kills() == 0) return 0;
    constexpr float kPi = std::numbers::pi_v<float>;
    std::vector<const LevelObject*> kills;
    int placed = 0;
    // For a count of 5 this allows 300 attempts; blockers keep the 1.4 clearance for the first 150
    // and drop to 1.1 after that.
    for (int attempt = 0; attempt < 60 * count && placed < count; ++attempt) {
        // One reach serves all candidates of an attempt, since the layout changes only after the
        // best is chosen; the next attempt must build it anew to include the object just placed.
        const HoleReach before = blockedBy(layout);
        std::optional<LevelObject> best;
        // Starts below zero so that a blocker with no Kill object in its neighbourhood, scoring 0,
        // can still be chosen.
        int bestScore = -1;
        // A woven Save object is the best of a few candidates: the one among most Kill objects.
        const int candidates = style == SaveStyle::woven ? 8 : 1;
        for (int c = 0; c < candidates; ++c) {
            LevelObject save;
            if (style == SaveStyle::blockers) {
                save = randomSave(rng.uniform(region.minX, region.maxX),
                                  rng.uniform(region.minZ, region.maxZ), rng);
                // Late in the search a blocker may come a little closer, on a crowded platform.
                const float clearance = attempt < 30 * count ? kBlockerClearance : kBlockerFallback;
                if (nearestKill(layout, save.position.x, save.position.z) < clearance) continue;
            } else {
                // These pointers refer to the layout's own objects, so they are gathered afresh
                // and never used across a call to place.
                kills.clear();
                for (const LevelObject& o : layout.objects()) {
                    if (o.isKill()) kills.push_back(&o);
                }
                const LevelObject& next = *rng.pick(kills);
                const float a = rng.uniform(0.0f, 2.0f * kPi);
                const float d = rng.uniform(kWovenNear, kWovenFar);
                save = randomSave(next.position.x + d * std::cos(a),
                                  next.position.z + d * std::sin(a), rng);
            }
            if (!layout.fits(save, region, 0.08f) || !keepsWinnable(layout, before, save)) continue;
            const int score = killsAround(layout, save.position.x, save.position.z);
            // On a tie the earlier candidate stays.
            if (score > bestScore) {
                bestScore = score;
                best = save;
            }
        }
        if (best) {
            layout.place(*best);
            ++placed;
        }
    }
    return placed;
}

}  // namespace levelgen
