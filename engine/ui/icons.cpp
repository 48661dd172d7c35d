// Icon shapes as 2D signed distance functions in a -1..1 box (y up), after the well-known
// formulas (boxes, capsules, polygons, a five-point star), sampled into an atlas once.
#include "engine/ui/icons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
// half includes the rounding: the box is shrunk by round and the distance then reduced by it. With
// half 0.5 and round 0.1, the side still lies at 0.5 (d.x = 0.1, minus 0.1 gives 0).
float box(Vec2 p, Vec2 c, Vec2 half, float round = 0) {
    const Vec2 d = glm::abs(p - c) - half + Vec2(round);
    return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}
float segment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    // h is the place of the nearest point along a to b; the clamp gives the round ends. The ends
    // must differ, or this divides by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
/// Convex or concave polygon (even-odd), vertices in order.
float polygon(Vec2 p, std::initializer_list<Vec2> pts) {
    const Vec2* v = pts.begin();
    const int n = int(pts.size());
    // Distances stay squared until the return, so one square root is enough.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Tests whether the edge crosses the horizontal line through p on one given side of it.
        // Each crossing flips s, so an odd count leaves it negative, inside. Pairing >= with <
        // counts a vertex shared by two edges once.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// Turns p by -a, which brings whatever lies at angle a onto the +x axis: with a = 90 degrees, (0,
// 1) becomes (1, 0).
Vec2 rotate(Vec2 p, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {c * p.x + s * p.y, -s * p.x + c * p.y};
}
float unite(float a, float b) {
    return std::min(a, b);
}
// Removes b from a. The sign is exact, but near the new corners the value is only a lower bound on
// the distance.
float cut(float a, float b) {
    return std::max(a, -b);
}
// half is half the band's width: r = 0.62 with half = 0.06 covers radii 0.56 to 0.68.
float ring(Vec2 p, Vec2 c, float r, float half) {
    return std::abs(glm::length(p - c) - r) - half;
}

// r is the radius of the tips and rf the ratio of inner to outer radius, so 0.9 and 0.45 put the
// notches at radius 0.405. The mirrorings fold the plane onto one half-point of the star, where a
// single edge is left to measure.
float star5(Vec2 p, float r, float rf) {
    const Vec2 k1{0.809016994375f, -0.587785252292f};
    const Vec2 k2{-k1.x, k1.y};
    p.x = std::abs(p.x);
    p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
    p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
    p.x = std::abs(p.x);
    // Moves the origin to the tip. The edge then runs from 0 to r * ba, which is why h is clamped
    // to 0..r and not to 0..1.
    p.y -= r;
    const Vec2 ba = rf * Vec2(-k1.y, k1.x) - Vec2(0, 1);
    const float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, r);
    return glm::length(p - ba * h) * (p.y * ba.x - p.x * ba.y > 0 ? 1.0f : -1.0f);
}

float gear(Vec2 p) {
    float d = circle(p, {0, 0}, 0.62f);
    const float a = std::atan2(p.y, p.x);
    const float sector = 2 * kPi / 8;
    // Only the closest of the eight teeth is measured. A point at 50 degrees rounds to 45 and is
    // turned back by that much, so one tooth on the +x axis stands for them all. It begins at x =
    // 0.58, inside the 0.62 body, and leaves no gap.
    const float nearest = std::round(a / sector) * sector;
    d = unite(d, box(rotate(p, nearest), {0.78f, 0}, {0.2f, 0.15f}, 0.04f));
    return cut(d, circle(p, {0, 0}, 0.28f));
}

float heart(Vec2 p) {
    // The formula below has its tip at the origin and is about 1.1 high. The shift and scale put
    // the tip at y = -0.55 and the top near 0.94; the results are multiplied by 1.35 again to
    // return to icon units.
    p.x = std::abs(p.x);
    p.y += 0.55f;
    p /= 1.35f;
    // Beyond the line x + y = 1 the round lobe is nearest, a circle about (0.25, 0.75). Below it
    // the nearest part is either the notch at (0, 1) or the straight side x = y, whose sides give
    // the sign.
    if (p.y + p.x > 1.0f)
        return (std::sqrt(glm::dot(p - Vec2(0.25f, 0.75f), p - Vec2(0.25f, 0.75f))) - 0.3536f) *
               1.35f;
    const float a = glm::dot(p - Vec2(0, 1), p - Vec2(0, 1));
    const float m = 0.5f * std::max(p.x + p.y, 0.0f);
    const float b = glm::dot(p - Vec2(m), p - Vec2(m));
    return std::sqrt(std::min(a, b)) * (p.x - p.y > 0 ? 1.0f : -1.0f) * 1.35f;
}

}  // namespace

float IconAtlas::distance(Icon icon, Vec2 p) {
    switch (icon) {
        case Icon::Gear:
            return gear(p);
        case Icon::Play:
            // Subtracting a constant moves the outline outwards by that much and rounds the
            // corners.
            return polygon(p, {{-0.5f, -0.72f}, {0.72f, 0}, {-0.5f, 0.72f}}) - 0.06f;
        case Icon::Pause:
            return unite(box(p, {-0.3f, 0}, {0.16f, 0.66f}, 0.06f),
                         box(p, {0.3f, 0}, {0.16f, 0.66f}, 0.06f));
        case Icon::Cross:
            return unite(segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.16f),
                         segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.16f));
        case Icon::Plus:
            return unite(segment(p, {-0.65f, 0}, {0.65f, 0}, 0.15f),
                         segment(p, {0, -0.65f}, {0, 0.65f}, 0.15f));
        case Icon::Check:
            return unite(segment(p, {-0.68f, 0.02f}, {-0.22f, -0.48f}, 0.15f),
                         segment(p, {-0.22f, -0.48f}, {0.7f, 0.5f}, 0.15f));
        case Icon::Arrow:
            return unite(segment(p, {-0.7f, 0}, {0.35f, 0}, 0.14f),
                         polygon(p, {{0.15f, -0.55f}, {0.78f, 0}, {0.15f, 0.55f}}) - 0.04f);
        case Icon::Back:
            return unite(segment(p, {-0.1f, 0}, {0.7f, 0}, 0.14f),
                         unite(segment(p, {-0.62f, 0}, {-0.1f, 0.52f}, 0.14f),
                               segment(p, {-0.62f, 0}, {-0.1f, -0.52f}, 0.14f)));
        case Icon::Coin: {
            float d = circle(p, {0, 0}, 0.85f);
            d = cut(d, ring(p, {0, 0}, 0.62f, 0.06f));
            return cut(d, box(p, {0, 0}, {0.1f, 0.34f}, 0.08f));
        }
        case Icon::Cart: {
            float d = polygon(p, {{-0.55f, 0.4f}, {0.78f, 0.4f}, {0.58f, -0.22f}, {-0.4f, -0.22f}});
            // Cuts only what has been joined so far; the handle and wheels are added afterwards
            // and stay whole.
            d = cut(d, box(p, {0.11f, 0.1f}, {0.42f, 0.08f}));
            d = unite(d, segment(p, {-0.85f, 0.62f}, {-0.62f, 0.62f}, 0.09f));
            d = unite(d, segment(p, {-0.62f, 0.62f}, {-0.42f, -0.22f}, 0.09f));
            d = unite(d, segment(p, {-0.42f, -0.22f}, {0.62f, -0.22f}, 0.08f));
            d = unite(d, circle(p, {-0.3f, -0.55f}, 0.14f));
            return unite(d, circle(p, {0.45f, -0.55f}, 0.14f));
        }
        case Icon::Star:
            return star5(p - Vec2(0, -0.06f), 0.9f, 0.45f);
        case Icon::NoAds: {
            // An "AD" badge crossed out by a ring with a slash.
            const float frame = std::abs(box(p, {0, 0}, {0.5f, 0.32f}, 0.1f)) - 0.05f;
            float letters = segment(p, {-0.36f, -0.15f}, {-0.2f, 0.15f}, 0.045f);
            letters = unite(letters, segment(p, {-0.2f, 0.15f}, {-0.04f, -0.15f}, 0.045f));
            letters = unite(letters, segment(p, {-0.29f, -0.04f}, {-0.11f, -0.04f}, 0.04f));
            letters = unite(letters, segment(p, {0.07f, -0.15f}, {0.07f, 0.15f}, 0.045f));
            // The second term keeps only the part of the ring right of x = 0.12, the bowl of the
            // D.
            letters = unite(letters, std::max(ring(p, {0.12f, 0}, 0.15f, 0.045f), 0.12f - p.x));
            letters = unite(letters, segment(p, {0.07f, 0.15f}, {0.12f, 0.15f}, 0.045f));
            letters = unite(letters, segment(p, {0.07f, -0.15f}, {0.12f, -0.15f}, 0.045f));
            const float slash = segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.09f);
            // The badge is cut with a wider capsule (0.17) than the slash drawn over it (0.09),
            // leaving a gap of 0.08 on each side.
            const float badge =
                cut(unite(frame, letters), segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.17f));
            return unite(unite(ring(p, {0, 0}, 0.82f, 0.09f), slash), badge);
        }
        case Icon::Hand: {
            float d = box(p, {0.05f, -0.35f}, {0.34f, 0.32f}, 0.16f);           // palm
            d = unite(d, segment(p, {-0.13f, -0.2f}, {-0.13f, 0.72f}, 0.13f));  // index finger, up
            d = unite(d, segment(p, {0.1f, -0.2f}, {0.1f, 0.18f}, 0.12f));
            d = unite(d, segment(p, {0.3f, -0.25f}, {0.3f, 0.1f}, 0.11f));
            d = unite(d, segment(p, {-0.3f, -0.42f}, {-0.55f, -0.05f}, 0.11f));  // thumb
            return d;
        }
        case Icon::Heart:
            return heart(p);
        case Icon::Lock: {
            const float body = box(p, {0, -0.25f}, {0.55f, 0.42f}, 0.1f);
            // Keeps the ring above y = 0.1. The body reaches up to 0.17, so the two overlap and
            // join.
            const float shackle = std::max(ring(p, {0, 0.2f}, 0.34f, 0.09f), 0.1f - p.y);
            return cut(unite(body, shackle), circle(p, {0, -0.22f}, 0.1f));
        }
        case Icon::None:
        case Icon::Count:
            break;
    }
    // Positive everywhere, so these values have no inside.
    return 1.0f;
}

IconAtlas& IconAtlas::instance() {
    static IconAtlas atlas;
    return atlas;
}

// Draws each icon into the same scratch cell and hands it to the font, which copies it. None is
// skipped.
IconAtlas::IconAtlas() {
    Font& font = Font::defaultFont();
    // The icon box -1..1 fills the cell minus a margin of one spread, so the field never clips.
    const float inner = float(kCell) - 2 * kSpread;
    // With cells of 96 and a spread of 9, 78 texels span two units, about 0.0256 units each.
    const float unitsPerTexel = 2.0f / inner;
    std::vector<std::uint8_t> cell(std::size_t(kCell) * kCell);
    for (int i = 1; i < int(Icon::Count); ++i) {
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                // Row 0 is the top (as glyph bitmaps are stored).
                const Vec2 p{(float(x) + 0.5f - kCell * 0.5f) * unitsPerTexel,
                             (kCell * 0.5f - float(y) - 0.5f) * unitsPerTexel};
                const float dTexels = distance(Icon(i), p) / unitsPerTexel;
                // The edge is stored as 0.5 (128), 9 texels or more inside as 255, and 9 or more
                // outside as 0.
                const float v = std::clamp(0.5f - dTexels / (2 * kSpread), 0.0f, 1.0f);
                cell[std::size_t(y) * kCell + x] = static_cast<std::uint8_t>(v * 255.0f + 0.5f);
            }
        _index[i] = font.addImage(kCell, kCell, cell.data());
    }
}

const AlphaAtlas& IconAtlas::atlas() const {
    return Font::defaultFont().atlas();
}

void IconAtlas::uv(Icon icon, Vec2& uvMin, Vec2& uvMax) const {
    const int i = int(icon);
    if (i <= 0 || i >= int(Icon::Count)) {
        uvMin = uvMax = Vec2(0);
        return;
    }
    // Asked from the font at each call, not kept, because the atlas may have grown since the icons
    // were placed.
    Font::defaultFont().imageUv(_index[i], uvMin, uvMax);
}

}  // namespace engine
