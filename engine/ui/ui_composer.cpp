#include "engine/ui/ui_composer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Partly hidden quads smaller than this (pixels) are drawn whole: glyphs are not worth cutting.
constexpr float kMinSplit = 64 * 64;

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

/// The corners of the quad drawn by the six indices at `at` as (a, b, c), (a, c, d): a lower
/// left, b lower right, c upper right, d upper left, its edges on the axes.
bool quadAt(const UiMesh& m, std::size_t at, std::size_t end, std::uint32_t v[4]) {
    if (at + 6 > end) return false;
    const std::uint32_t* i = &m.indices[at];
    if (i[3] != i[0] || i[4] != i[2]) return false;
    v[0] = i[0], v[1] = i[1], v[2] = i[2], v[3] = i[5];
    const Vec2 a = m.vertices[v[0]].position, b = m.vertices[v[1]].position,
               c = m.vertices[v[2]].position, d = m.vertices[v[3]].position;
    return a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x && a.x < b.x && a.y < d.y;
}

bool sameColor(const UiVertex& a, const UiVertex& b) {
    return std::equal(a.color, a.color + 4, b.color);
}

/// The vertex at canvas point p inside the quad v (attributes blended bilinearly).
UiVertex vertexAt(const UiMesh& m, const std::uint32_t v[4], Vec2 p) {
    const UiVertex &a = m.vertices[v[0]], &b = m.vertices[v[1]], &c = m.vertices[v[2]],
                   &d = m.vertices[v[3]];
    const float tx = (p.x - a.position.x) / (b.position.x - a.position.x);
    const float ty = (p.y - a.position.y) / (d.position.y - a.position.y);
    const float wa = (1 - tx) * (1 - ty), wb = tx * (1 - ty), wc = tx * ty, wd = (1 - tx) * ty;
    UiVertex out = a;
    out.position = p;
    out.uv = a.uv * wa + b.uv * wb + c.uv * wc + d.uv * wd;
    out.local = a.local * wa + b.local * wb + c.local * wc + d.local * wd;
    for (int k = 0; k < 4; ++k)
        out.color[k] =
            std::uint8_t(std::clamp(float(a.color[k]) * wa + float(b.color[k]) * wb +
                                        float(c.color[k]) * wc + float(d.color[k]) * wd + 0.5f,
                                    0.0f, 255.0f));
    return out;
}

/// Whole pixels inside the canvas rectangle lo..hi (canvas units).
PixelRect inside(Vec2 lo, Vec2 hi, Vec2 ppu, int w, int h) {
    PixelRect r{int(std::ceil(lo.x * ppu.x)), int(std::ceil(lo.y * ppu.y)),
                int(std::floor(hi.x * ppu.x)), int(std::floor(hi.y * ppu.y))};
    r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, w), r.y1 = std::min(r.y1, h);
    return r;
}

}  // namespace

std::vector<PixelRect> subtractRects(const PixelRect& r, const std::vector<PixelRect>& holes,
                                     std::size_t limit) {
    std::vector<PixelRect> out, next;
    if (r.empty()) return out;
    out.push_back(r);
    for (const PixelRect& hole : holes) {
        next.clear();
        for (const PixelRect& p : out) {
            if (!overlap(p, hole)) {
                next.push_back(p);
                continue;
            }
            if (hole.y0 > p.y0) next.push_back({p.x0, p.y0, p.x1, hole.y0});
            if (hole.y1 < p.y1) next.push_back({p.x0, hole.y1, p.x1, p.y1});
            const int lo = std::max(p.y0, hole.y0), hi = std::min(p.y1, hole.y1);
            if (hole.x0 > p.x0) next.push_back({p.x0, lo, hole.x0, hi});
            if (hole.x1 < p.x1) next.push_back({hole.x1, lo, p.x1, hi});
        }
        out.swap(next);
        if (out.size() > limit) return {r};
    }
    return out;
}

void UiComposer::compose(std::vector<UiLayer>& layers, int screenW, int screenH) {
    _fold = {};
    _opaque.clear();
    _occluders.clear();
    _folded = _cut = 0;
    std::vector<ElementAt> all;
    for (UiLayer& l : layers) {
        if (!l.mesh->elements.empty() && l.mesh->elements.back().indexCount == 0)
            l.mesh->elements.pop_back();
        for (std::size_t e = 0; e < l.mesh->elements.size(); ++e) all.push_back({&l, e});
    }
    std::vector<bool> dropped(all.size(), false);
    foldDims(all, dropped, screenW, screenH);
    findOccluders(all, dropped, screenW, screenH);
    if (!_occluders.empty()) {
        cutHidden(layers, dropped);
    } else {
        for (std::size_t p = 0; p < all.size(); ++p)
            if (dropped[p]) all[p].get().indexCount = 0;
    }
    // Elements left with nothing to draw (folded dims, hidden panels) leave the batching.
    for (UiLayer& l : layers) {
        auto& el = l.mesh->elements;
        el.erase(std::remove_if(el.begin(), el.end(),
                                [](const UiElement& e) { return e.indexCount == 0; }),
                 el.end());
    }
}

// Dims: one plain quad of one translucent colour over the whole screen. Those under which
// nothing is textured (a texture's colours cannot be folded into a vertex colour) are folded:
// a colour c blended under a dim (colour d, alpha a) shows as c (1 - a) + d a, so drawing
// it already so, after the 3D world is shaded the same way, gives the same pixels.
void UiComposer::foldDims(const std::vector<ElementAt>& all, std::vector<bool>& dropped,
                          int screenW, int screenH) {
    std::size_t firstTexture = all.size();
    for (std::size_t p = 0; p < all.size() && firstTexture == all.size(); ++p)
        if (all[p].get().pass == UiPass::Texture) firstTexture = p;
    ScreenFold f;
    for (std::size_t p = all.size(); p-- > 0;) {
        UiElement& e = all[p].get();
        UiMesh& m = *all[p].layer->mesh;
        const Vec2 ppu = all[p].layer->pixelsPerUnit;
        std::uint32_t v[4];
        if (p < firstTexture && e.pass == UiPass::Solid && e.indexCount == 6 &&
            quadAt(m, e.firstIndex, e.firstIndex + 6, v)) {
            const UiVertex& a = m.vertices[v[0]];
            const Vec2 lo = m.vertices[v[0]].position * ppu, hi = m.vertices[v[2]].position * ppu;
            const bool screenWide = lo.x <= 0.5f && lo.y <= 0.5f && hi.x >= float(screenW) - 0.5f &&
                                    hi.y >= float(screenH) - 0.5f;
            const bool even = sameColor(a, m.vertices[v[1]]) && sameColor(a, m.vertices[v[2]]) &&
                              sameColor(a, m.vertices[v[3]]);
            if (screenWide && even && a.color[3] > 0 && a.color[3] < 255) {
                const float alpha = float(a.color[3]) / 255.0f;
                const Vec3 d = Vec3(a.color[0], a.color[1], a.color[2]) / 255.0f;
                // f after this dim: x -> f(x (1 - alpha) + d alpha).
                f.add = f.keep * d * alpha + f.add;
                f.keep *= 1 - alpha;
                dropped[p] = true;
                ++_folded;
                continue;
            }
        }
        if (f.identity() || e.indexCount == 0) continue;
        std::uint32_t lo = ~0u, hi = 0;
        for (std::uint32_t i = e.firstIndex; i < e.firstIndex + e.indexCount; ++i)
            lo = std::min(lo, m.indices[i]), hi = std::max(hi, m.indices[i]);
        for (std::uint32_t i = lo; i <= hi; ++i) {
            std::uint8_t* c = m.vertices[i].color;
            const Vec3 out = f.apply(Vec3(c[0], c[1], c[2]) / 255.0f);
            for (int k = 0; k < 3; ++k)
                c[k] = std::uint8_t(std::clamp(out[k], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    _fold = f;
}

// Opaque panels: quads with every corner at full alpha, plain or of a filled rounded shape
// (its inside: the cross between the corners and the box inset past the corner arcs, less
// the pixel the edge is smoothed over).
void UiComposer::findOccluders(const std::vector<ElementAt>& all, const std::vector<bool>& dropped,
                               int screenW, int screenH) {
    for (std::size_t p = 0; p < all.size(); ++p) {
        const UiElement& e = all[p].get();
        const UiMesh& m = *all[p].layer->mesh;
        if (dropped[p] || (e.pass != UiPass::Solid && e.pass != UiPass::Shape)) continue;
        const Vec2 ppu = all[p].layer->pixelsPerUnit;
        const std::size_t end = std::size_t(e.firstIndex) + e.indexCount;
        for (std::size_t at = e.firstIndex; at < end; at += 6) {
            std::uint32_t v[4];
            if (!quadAt(m, at, end, v)) break;
            const UiVertex &a = m.vertices[v[0]], &c = m.vertices[v[2]];
            if (std::any_of(v, v + 4,
                            [&](std::uint32_t i) { return m.vertices[i].color[3] != 255; }))
                continue;
            auto add = [&](Vec2 lo, Vec2 hi) {
                const PixelRect r = inside(lo, hi, ppu, screenW, screenH);
                if (r.area() >= kMinOccluder) {
                    _occluders.push_back({r, p});
                    _opaque.push_back(r);
                }
            };
            if (e.pass == UiPass::Solid || (a.shape.z <= 0 && a.shape.w <= 0)) {
                add(a.position, c.position);
                continue;
            }
            if (a.shape.w > 0) continue;  // a ring
            // Local (shape) units to canvas units, per axis, from the quad's corners.
            const Vec2 span = c.local - a.local;
            if (span.x <= 0 || span.y <= 0) continue;
            const Vec2 scale = (c.position - a.position) / span;
            const Vec2 half{a.shape.x, a.shape.y};
            const float r = a.shape.z;
            const Vec2 margin = 1.0f / (scale * ppu);  // one pixel in local units
            auto box = [&](Vec2 lo, Vec2 hi) {
                lo = glm::max(lo, a.local), hi = glm::min(hi, c.local);
                if (lo.x < hi.x && lo.y < hi.y)
                    add(a.position + (lo - a.local) * scale, a.position + (hi - a.local) * scale);
            };
            box({-half.x + r, -half.y + margin.y}, {half.x - r, half.y - margin.y});
            box({-half.x + margin.x, -half.y + r}, {half.x - margin.x, half.y - r});
            const Vec2 inset = Vec2(r * (1 - 0.70710678f)) + margin;
            box(-half + inset, half - inset);
        }
    }
}

// What later opaque panels hide is cut away: quads hidden whole are dropped, large ones hidden in
// part keep only the pieces that show.
void UiComposer::cutHidden(std::vector<UiLayer>& layers, const std::vector<bool>& dropped) {
    std::vector<PixelRect> holes;
    std::vector<std::uint32_t> kept;
    for (UiLayer& l : layers) {
        UiMesh& m = *l.mesh;
        kept.clear();
        kept.reserve(m.indices.size());
        const std::size_t first = std::size_t(&l - layers.data());
        std::size_t base = 0;  // global order of this layer's first element
        for (std::size_t k = 0; k < first; ++k) base += layers[k].mesh->elements.size();
        for (std::size_t ei = 0; ei < m.elements.size(); ++ei) {
            UiElement& e = m.elements[ei];
            const std::size_t order = base + ei;
            const std::size_t start = kept.size();
            holes.clear();
            if (!dropped[order])
                for (const Occluder& o : _occluders)
                    if (o.order > order) holes.push_back(o.rect);
            const std::size_t end = std::size_t(e.firstIndex) + e.indexCount;
            for (std::size_t at = e.firstIndex; at < end && !dropped[order];) {
                std::uint32_t v[4];
                if (holes.empty() || !quadAt(m, at, end, v)) {
                    const std::size_t n = holes.empty() ? end - at : 3;
                    kept.insert(kept.end(), m.indices.begin() + long(at),
                                m.indices.begin() + long(at + n));
                    at += n;
                    continue;
                }
                at += 6;
                const Vec2 lo = m.vertices[v[0]].position, hi = m.vertices[v[2]].position;
                const Vec2 plo = lo * l.pixelsPerUnit, phi = hi * l.pixelsPerUnit;
                const PixelRect outer{int(std::floor(plo.x)), int(std::floor(plo.y)),
                                      int(std::ceil(phi.x)), int(std::ceil(phi.y))};
                const bool big = (phi.x - plo.x) * (phi.y - plo.y) >= kMinSplit;
                const auto pieces = subtractRects(outer, holes, big ? 64 : 1);
                if (pieces.empty()) {
                    ++_cut;
                    continue;
                }
                if (pieces.size() == 1 && pieces[0] == outer) {
                    kept.insert(kept.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
                    continue;
                }
                ++_cut;
                for (const PixelRect& r : pieces) {
                    const Vec2 qlo = glm::max(lo, Vec2(r.x0, r.y0) / l.pixelsPerUnit);
                    const Vec2 qhi = glm::min(hi, Vec2(r.x1, r.y1) / l.pixelsPerUnit);
                    if (qlo.x >= qhi.x || qlo.y >= qhi.y) continue;
                    const std::uint32_t n = std::uint32_t(m.vertices.size());
                    const UiVertex corners[4] = {
                        vertexAt(m, v, qlo), vertexAt(m, v, {qhi.x, qlo.y}), vertexAt(m, v, qhi),
                        vertexAt(m, v, {qlo.x, qhi.y})};
                    m.vertices.insert(m.vertices.end(), corners, corners + 4);
                    kept.insert(kept.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
                }
            }
            e.firstIndex = std::uint32_t(start);
            e.indexCount = std::uint32_t(kept.size() - start);
            if (e.indexCount == 0) continue;
            e.min = Vec2(1e30f), e.max = Vec2(-1e30f);
            for (std::size_t i = start; i < kept.size(); ++i) {
                e.min = glm::min(e.min, m.vertices[kept[i]].position);
                e.max = glm::max(e.max, m.vertices[kept[i]].position);
            }
        }
        m.indices.swap(kept);
    }
}

}  // namespace engine
