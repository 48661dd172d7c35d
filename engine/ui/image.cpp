/*
 * Builds the mesh of an image: populate settles the drawn rectangle, the pass and the shape
 * parameters, then emits the geometry. Large filled shapes become a plain centre with four bands
 * around it. Everything else goes through fillPolygon, whose points are joined as a fan from the
 * first one.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

/// Point on the rectangle's border in the direction of `angle` (radians clockwise from up).
Vec2 borderPoint(const RectTransform::Box& b, float angle) {
    const Vec2 c = b.center(), h = b.size() * 0.5f;
    const Vec2 d{std::sin(angle), std::cos(angle)};
    // How far the ray can go before it meets a vertical side; ty does the same for a horizontal
    // one, and the nearer wins. The huge value stands for never and avoids a division by zero.
    // Straight up in a 100 by 50 box, ty = 25 gives the middle of the top.
    const float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

}  // namespace

// The points are ordered so that a fan from the first covers the area, and an amount of zero gives
// none for the partial methods. origin 1 fills from the right or top; the radial fill does not
// read it and starts at the top.
std::vector<Vec2> Image::fillPolygon(const RectTransform::Box& b, FillMethod method, float amount,
                                     bool clockwise, int origin) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    const Vec2 mn = b.min, mx = b.max;
    switch (method) {
        case FillMethod::None:
            return {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
        case FillMethod::Horizontal: {
            if (amount <= 0) return {};
            const float w = (mx.x - mn.x) * amount;
            // For x from 0 to 200 and amount 0.25, w is 50: origin 1 gives 150 to 200, other
            // values 0 to 50.
            const float x0 = origin == 1 ? mx.x - w : mn.x, x1 = origin == 1 ? mx.x : mn.x + w;
            return {{x0, mn.y}, {x1, mn.y}, {x1, mx.y}, {x0, mx.y}};
        }
        case FillMethod::Vertical: {
            if (amount <= 0) return {};
            const float h = (mx.y - mn.y) * amount;
            const float y0 = origin == 1 ? mx.y - h : mn.y, y1 = origin == 1 ? mx.y : mn.y + h;
            return {{mn.x, y0}, {mx.x, y0}, {mx.x, y1}, {mn.x, y1}};
        }
        case FillMethod::Radial360: {
            if (amount <= 0) return {};
            if (amount >= 1) return {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
            // A fan from the centre: the border from the top, through the corners passed, to the
            // end angle.
            const Vec2 c = b.center(), h = b.size() * 0.5f;
            const float end = amount * kTau;
            const float sign = clockwise ? 1.0f : -1.0f;
            std::vector<Vec2> poly{c, borderPoint(b, 0)};
            // Corner directions in rising order, 45, 135, 225 and 315 degrees for a square. At
            // amount 0.5 the end is 180, so two corners are passed and the polygon is centre, top,
            // two corners and bottom. The sign mirrors this for the other direction.
            const float cornerAngles[4] = {std::atan2(h.x, h.y), kTau * 0.5f - std::atan2(h.x, h.y),
                                           kTau * 0.5f + std::atan2(h.x, h.y),
                                           kTau - std::atan2(h.x, h.y)};
            for (float a : cornerAngles)
                if (a < end) poly.push_back(borderPoint(b, a * sign));
            poly.push_back(borderPoint(b, end * sign));
            return poly;
        }
    }
    return {};
}

void Image::populate(UiMesh& mesh, const UiNode& node, float alpha) {
    const Color c = drawColor(alpha);
    if (c.a <= 0.002f) return;
    RectTransform::Box box = node.box;
    const Vec2 size = box.size();
    // Also protects the divisions by the size below.
    if (size.x <= 0 || size.y <= 0) return;

    // The drawn rectangle: icons and textures with preserveAspect are fitted inside, centred.
    float aspect = 0;
    if (shape == ImageShape::Icon) aspect = 1;
    if (texture && preserveAspect)
        aspect = float(texture->width()) * uvRect.z /
                 std::max(1e-6f, float(texture->height()) * uvRect.w);
    if (aspect > 0 && (shape == ImageShape::Icon || preserveAspect)) {
        Vec2 fit = size;
        // The side that is too long is shortened: aspect 1 in a 200 by 100 rectangle gives 100 by
        // 100, with 50 free on the left and right.
        if (size.x / size.y > aspect)
            fit.x = size.y * aspect;
        else
            fit.y = size.x / aspect;
        const Vec2 ctr = box.center();
        box = {ctr - fit * 0.5f, ctr + fit * 0.5f};
    }
    const Vec2 half = box.size() * 0.5f;
    UiPass pass = UiPass::Solid;
    // Half width, half height, corner radius, ring thickness; a thickness of 0 means filled.
    Vec4 shapeParams{half.x, half.y, 0, 0};
    Vec2 uvMin{uvRect.x, uvRect.y}, uvMax{uvRect.x + uvRect.z, uvRect.y + uvRect.w};
    switch (shape) {
        case ImageShape::Rectangle:
            break;
        case ImageShape::RoundedRectangle:
            // Limited to the shorter half side, where the ends become semicircles.
            shapeParams.z = std::clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
            pass = shapeParams.z > 0 ? UiPass::Shape : UiPass::Solid;
            break;
        case ImageShape::Circle:
            shapeParams.z = std::min(half.x, half.y);
            pass = UiPass::Shape;
            break;
        case ImageShape::Ring:
            shapeParams.z = std::min(half.x, half.y);
            shapeParams.w = std::clamp(ringThickness, 0.5f, shapeParams.z);
            pass = UiPass::Shape;
            break;
        case ImageShape::Icon:
            if (icon == Icon::None) return;
            IconAtlas::instance().uv(icon, uvMin, uvMax);
            pass = UiPass::Glyph;  // icons live in the font's atlas: one batch with the text
            break;
    }
    if (texture && shape != ImageShape::Icon) pass = UiPass::Texture;
    // Icon atlas cells store their top row first (as glyphs): v runs downwards.
    auto uvAt = [&](Vec2 p) {
        // Position in the drawn rectangle, 0 to 1 from the lower left.
        const Vec2 t = (p - box.min) / box.size();
        return shape == ImageShape::Icon
                   ? Vec2(uvMin.x + (uvMax.x - uvMin.x) * t.x, uvMax.y + (uvMin.y - uvMax.y) * t.y)
                   : uvMin + (uvMax - uvMin) * t;
    };
    // A large filled shape: its inside, clear of the rounded corners, is plain colour (the
    // cheapest program), and only the frame around it is drawn as the shape.
    const float inset = std::max(shapeParams.z, 2.0f);
    // With half size 100 by 50 and radius 12, the margins left are 88 and 38, so the split is
    // used. A circle never qualifies, since its radius equals the shorter half side, and a ring is
    // excluded by its thickness.
    if (pass == UiPass::Shape && shapeParams.w <= 0 && fillMethod == FillMethod::None &&
        half.x - inset >= 16 && half.y - inset >= 16) {
        const Vec2 lo = box.min + inset, hi = box.max - inset;
        auto part = [&](Vec2 a, Vec2 b) {
            // All parts pass the same box and shape, so each band still measures against the whole
            // shape.
            quad(mesh, node, a, b, uvAt(a), uvAt(b), c, 0, shapeParams, box);
        };
        mesh.begin(UiPass::Solid);
        part(lo, hi);
        mesh.begin(UiPass::Shape);
        // Bottom and top bands take the full width and the side bands fit between them. Nothing
        // overlaps, so a translucent colour is not blended twice.
        part(box.min, {box.max.x, lo.y});
        part({box.min.x, hi.y}, box.max);
        part({box.min.x, lo.y}, {lo.x, hi.y});
        part({hi.x, lo.y}, {box.max.x, hi.y});
        return;
    }
    mesh.begin(pass, texture.get());
    const auto poly = fillPolygon(box, fillMethod, fillAmount, fillClockwise, fillOrigin);
    if (poly.size() < 3) return;
    // Read before the vertices are added, as indices count from the start of the whole mesh.
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (Vec2 p : poly) mesh.add(vertex(node, p, uvAt(p), c, 0, shapeParams, box));
    // Works past half a turn too, where the radial outline is no longer convex, because every
    // border point is visible from the centre.
    for (std::uint32_t i = 1; i + 1 < poly.size(); ++i)
        mesh.triangle(first, first + i, first + i + 1);
    ++mesh.quads;
}

}  // namespace engine
