// Stepped pyramids and tall stacks of cylinders. Nothing stands on anything else: a pyramid's
// steps are cylinders of rising height, so each one still stands on the platform.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/levelgen/pattern_families.h"

namespace levelgen {
namespace {

struct Arrangement {
    int side;     // cylinders along each edge of one pyramid
    int columns;  // pyramids across and along the platform
    int rows;
};

}  // namespace

void buildPyramid(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    const float size = pickSize(brief, rng);
    const float pitch = size + rng.uniform(0.06f, 0.16f);
    const float step = rng.uniform(0.18f, 0.28f);

    // The arrangement whose count comes nearest the brief, among those that fit.
    std::vector<Arrangement> fitting;
    for (int side = 3; side <= 6; ++side) {
        for (const auto& [columns, rows] :
             {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3}, {2, 3}, {3, 3}, {2, 4}}) {
            const float span = static_cast<float>(side - 1) * pitch + size;
            if (span * columns + 0.6f * (columns - 1) <= region.width() &&
                span * rows + 0.6f * (rows - 1) <= region.length()) {
                fitting.push_back({side, columns, rows});
            }
        }
    }
    // Nearest count first; between equals, fewer and larger pyramids, which read better.
    std::stable_sort(
        fitting.begin(), fitting.end(), [&](const Arrangement& a, const Arrangement& b) {
            const int missA = std::abs(a.side * a.side * a.columns * a.rows - brief.kills);
            const int missB = std::abs(b.side * b.side * b.columns * b.rows - brief.kills);
            return missA != missB ? missA < missB : a.side > b.side;
        });
    if (fitting.empty()) {
        fitting.push_back({3, 1, 1});  // nothing fits: the checker will say where it overflows
    }
    // Any of those about as near as the nearest, so that levels of one size still vary.
    const auto miss = [&](const Arrangement& a) {
        return std::abs(a.side * a.side * a.columns * a.rows - brief.kills);
    };
    int near = 1;
    while (near < static_cast<int>(fitting.size()) &&
           miss(fitting[near]) <= miss(fitting[0]) + brief.kills / 5)
        ++near;
    const Arrangement chosen = fitting[static_cast<size_t>(rng.between(0, near - 1))];

    const float slotWidth = region.width() / static_cast<float>(chosen.columns);
    const float slotLength = region.length() / static_cast<float>(chosen.rows);
    for (int row = 0; row < chosen.rows; ++row) {
        for (int column = 0; column < chosen.columns; ++column) {
            const float cx = region.minX + slotWidth * (static_cast<float>(column) + 0.5f);
            const float cz = region.minZ + slotLength * (static_cast<float>(row) + 0.5f);
            const float half = 0.5f * static_cast<float>(chosen.side - 1);
            for (int i = 0; i < chosen.side; ++i) {
                for (int j = 0; j < chosen.side; ++j) {
                    const int ring = std::min({i, j, chosen.side - 1 - i, chosen.side - 1 - j});
                    const float height = 0.35f + step * static_cast<float>(ring);
                    layout.place(makeObject('C', size, cx + (static_cast<float>(i) - half) * pitch,
                                            cz + (static_cast<float>(j) - half) * pitch, 0.0f, "0",
                                            height));
                }
            }
        }
    }
    layout.setPattern("stepped pyramids of cylinders (" +
                      std::to_string(chosen.columns * chosen.rows) + " of " +
                      std::to_string(chosen.side) + "x" + std::to_string(chosen.side) + ")");
}

void buildStacks(Layout& layout, const Region& region, const PatternBrief& brief, Rng& rng) {
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kBundleGap = 0.35f;  // so that each bundle reads as one stack
    const float size = std::min(pickSize(brief, rng), 0.45f);  // thin, so that tall ones topple
    const float pitch = size + 0.05f;
    struct Bundle {
        float x, z, reach;
    };
    std::vector<Bundle> bundles;
    int left = brief.kills;
    for (int attempt = 0; attempt < 400 && left > 0; ++attempt) {
        // Bundles of seven (a ring around a tall centre) or of three (a triangle).
        const bool seven = left >= 7 && rng.chance(0.6f);
        const float offset = seven ? pitch : 0.58f * pitch;
        const float reach = offset + 0.5f * size;
        const float cx = rng.uniform(region.minX + reach, region.maxX - reach);
        const float cz = rng.uniform(region.minZ + reach, region.maxZ - reach);
        const float tall = rng.uniform(0.9f, 1.3f);
        const bool crowded = std::any_of(bundles.begin(), bundles.end(), [&](const Bundle& b) {
            return std::hypot(b.x - cx, b.z - cz) < b.reach + reach + kBundleGap;
        });
        if (crowded) continue;

        std::vector<LevelObject> members;
        if (seven) {
            members.push_back(makeObject('C', size, cx, cz, 0.0f, "0", tall));
            for (int k = 0; k < 6; ++k) {
                const float a = kPi / 3.0f * static_cast<float>(k);
                members.push_back(makeObject('C', size, cx + offset * std::cos(a),
                                             cz + offset * std::sin(a), 0.0f, "0", tall * 0.7f));
            }
        } else {
            const float phase = rng.uniform(0.0f, 2.0f * kPi);
            for (int k = 0; k < 3; ++k) {
                const float a = phase + 2.0f * kPi / 3.0f * static_cast<float>(k);
                members.push_back(makeObject('C', size, cx + offset * std::cos(a),
                                             cz + offset * std::sin(a), 0.0f, "0",
                                             tall * (1.0f - 0.15f * static_cast<float>(k))));
            }
        }
        // A bundle is placed whole or not at all.
        Layout trial = layout;
        if (!std::all_of(members.begin(), members.end(),
                         [&](const LevelObject& o) { return trial.tryPlace(o, region, 0.02f); })) {
            continue;
        }
        layout = trial;
        bundles.push_back({cx, cz, reach});
        left -= static_cast<int>(members.size());
    }
    layout.setPattern("stacks of cylinders (" + std::to_string(bundles.size()) + " bundles)");
}

}  // namespace levelgen
