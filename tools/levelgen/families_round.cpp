// Rings and spirals of spheres.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/levelgen/pattern_families.h"

namespace levelgen {
namespace {

// Places spheres on circles or along spiral arms around a centre line of the region. Both builders
// first work out the largest radius that keeps a sphere inside, then split the brief's count
// between sets or arms, the first taking any remainder. Kill spheres go through tryPlace, so one
// that does not fit is left out, and nothing is scattered afterwards to make up a shortfall.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kCentreSaveSize = 0.55f;
// A ring around a Save object keeps this far out, so that the hole can take the ring without
// its mouth reaching the middle.
constexpr float kRingAroundSave = 1.5f;

// One set of concentric rings around (cx, cz), the count shared out by circumference.
void ringSet(Layout& layout, const Region& region, float cx, float cz, float maxRadius, int kills,
             float size, bool centreSave, float tightness, Rng& rng) {
    // Radii are listed from the inside out before anything but the Save is placed, since each
    // ring's share depends on the total of them all.
    std::vector<float> radii;
    if (centreSave) layout.place(makeObject('S', kCentreSaveSize, cx, cz, 0.0f, "1"));
    const float spaced = size + 0.3f;
    if (kills <= 14) {
        // A few objects make one ring, as wide as they fill comfortably.
        const float wide = static_cast<float>(kills) * spaced / (2.0f * kPi);
        radii.push_back(std::min(maxRadius, std::max(wide, centreSave ? kRingAroundSave : 1.0f)));
    } else {
        float radius =
            centreSave ? kRingAroundSave : (rng.chance(0.5f) ? 0.0f : 0.75f + 0.5f * size);
        const float ringGap = size + rng.uniform(0.25f, 0.5f) * (1.0f - 0.5f * tightness);
        for (; radius <= maxRadius; radius += ringGap) radii.push_back(radius);
    }

    float totalCircumference = 0.0f;
    // The floor of 0.2 gives a centre sphere of radius 0 some weight and keeps the total above
    // zero.
    for (const float r : radii) totalCircumference += std::max(r, 0.2f);
    int left = kills;
    for (size_t i = 0; i < radii.size() && left > 0; ++i) {
        const float r = radii[i];
        if (r == 0.0f) {
            layout.tryPlace(makeObject('S', size, cx, cz, 0.0f, "0"), region);
            --left;
            continue;
        }
        // Neighbours among n spheres are 2r * sin(pi / n) apart; solving for a distance of size +
        // 0.08 gives the most that fit. At size 0.5 and radius 2 that is 21.
        const int room = static_cast<int>(
            std::floor(kPi / std::asin(std::min(1.0f, 0.5f * (size + 0.08f) / r))));
        const bool last = i + 1 == radii.size();
        // With 30 spheres and radii 0, 1 and 2 the total is 3.2: one goes in the centre, the
        // middle ring gets 30 / 3.2, rounded to 9, and the last takes the 20 left. Spheres that
        // failed to fit stay in the count and pass outwards.
        int share = last ? left : static_cast<int>(std::lround(kills * r / totalCircumference));
        share = std::clamp(share, std::min(3, left), std::min(room, left));
        const float phase = rng.uniform(0.0f, 2.0f * kPi);
        for (int k = 0; k < share; ++k) {
            const float a = phase + 2.0f * kPi * static_cast<float>(k) / static_cast<float>(share);
            if (layout.tryPlace(
                    makeObject('S', size, cx + r * std::cos(a), cz + r * std::sin(a), 0.0f, "0"),
                    region)) {
                --left;
            }
        }
    }
}

}  // namespace

void buildRings(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    const float size = pickSize(brief, rng);
    const bool twin =
        brief.kills >= 16 && region.length() >= 1.5f * region.width() && rng.chance(0.5f);
    const int sets = twin ? 2 : 1;
    const float setLength = region.length() / static_cast<float>(sets);
    // The 0.02 keeps spheres just off the edge. Twin sets in a region 4 by 8 with size 0.5 get 2 -
    // 0.25 - 0.02 = 1.73, too little for a Save, which needs 2.
    const float maxRadius = 0.5f * std::min(region.width(), setLength) - 0.5f * size - 0.02f;
    // A Save object at the centre needs rings wide enough to go around it.
    const bool centreSave = brief.centreSave && maxRadius >= kRingAroundSave + size;
    for (int set = 0; set < sets; ++set) {
        const float cz = region.minZ + setLength * (static_cast<float>(set) + 0.5f);
        // A brief of 17 splits into 9 and 8.
        const int kills = brief.kills / sets + (set == 0 ? brief.kills % sets : 0);
        ringSet(layout, region, region.centreX(), cz, maxRadius, kills, size,
                centreSave && set == sets - 1, brief.difficulty, rng);
    }
    layout.setPattern(std::string(twin ? "twin rings" : "rings") + " of spheres" +
                      (centreSave ? " around a Save" : ""));
}

void buildSpiral(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    const float size = pickSize(brief, rng);
    const int arms = brief.kills >= 20 && rng.chance(0.5f) ? 2 : 1;
    // Later spirals wind tighter, to hold more.
    const float loosen = 1.0f - 0.6f * brief.difficulty;
    const float pitch = size + rng.uniform(0.3f, 0.6f) * loosen;
    const float spacing = size + rng.uniform(0.1f, 0.3f) * loosen;
    const float stretch = std::clamp(region.length() / region.width(), 1.0f, 1.6f);
    // Stretching lengthens the spiral in z only, so the limit from the length is divided by it. At
    // 4 by 6 and size 0.5, the width's 1.75 is below 2.75 / 1.5, and the result is 1.73.
    const float maxRadius = std::min(0.5f * region.width() - 0.5f * size,
                                     (0.5f * region.length() - 0.5f * size) / stretch) -
                            0.02f;
    // Each arm moves out by one pitch per arm in a turn, so two arms, half a turn apart, still lie
    // one pitch from each other.
    const float growth = pitch * static_cast<float>(arms) / (2.0f * kPi);
    const float turn = rng.chance(0.5f) ? 1.0f : -1.0f;
    const float phase = rng.uniform(0.0f, 2.0f * kPi);
    for (int arm = 0; arm < arms; ++arm) {
        float angle = 0.0f;
        const int wanted = brief.kills / arms + (arm == 0 ? brief.kills % arms : 0);
        for (int armPlaced = 0; armPlaced < wanted;) {
            const float r = 0.3f + 0.5f * size + growth * angle;
            if (r > maxRadius) break;
            const float a = phase + turn * angle + static_cast<float>(arm) * kPi;
            const float x = region.centreX() + r * std::cos(a);
            const float z = region.centreZ() + stretch * r * std::sin(a);
            if (layout.tryPlace(makeObject('S', size, x, z, 0.0f, "0"), region)) {
                ++armPlaced;
            }
            // Advances whether or not the sphere fitted, so a blocked spot is skipped and the arm
            // ends at maxRadius at the latest.
            angle += spacing / std::sqrt(r * r + growth * growth);
        }
    }
    layout.setPattern(std::string(arms == 2 ? "double spiral" : "spiral") + " of spheres");
}

}  // namespace levelgen
