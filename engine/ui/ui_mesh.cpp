/*
 * Collects vertices and triangles into elements, then copies their indices into drawIndices in an
 * order that brings equal programs and textures together. add and triangle write to the last
 * element, opening a Solid one if there is none, so begin must come before the geometry it
 * describes. batch runs once the geometry is complete; it rebuilds drawIndices and batches from
 * scratch and leaves vertices and indices as they are.
 */
#include "engine/ui/ui_mesh.h"

#include <algorithm>
#include <numeric>

namespace engine {
namespace {

bool sameKey(const UiElement& a, const UiElement& b) {
    return a.pass == b.pass && a.texture == b.texture;
}

bool overlaps(const UiElement& a, const UiElement& b) {
    // A hair of slack so that rectangles that only touch are not counted.
    constexpr float e = 0.01f;
    // Ranges 0 to 10 and 10 to 20 fail the test, as 10 is not below 9.99. Bounds still at their
    // inverted start values overlap nothing.
    return a.min.x < b.max.x - e && b.min.x < a.max.x - e && a.min.y < b.max.y - e &&
           b.min.y < a.max.y - e;
}

}  // namespace

void UiMesh::clear() {
    vertices.clear();
    indices.clear();
    elements.clear();
    drawIndices.clear();
    batches.clear();
    quads = 0;
}

void UiMesh::begin(UiPass pass, const Texture* texture) {
    // An element that got no triangles is dropped; vertices added to it stay in the list, but
    // their bounds are lost.
    if (!elements.empty() && elements.back().indexCount == 0) elements.pop_back();
    UiElement e;
    e.pass = pass;
    e.texture = pass == UiPass::Texture ? texture : nullptr;
    e.firstIndex = static_cast<std::uint32_t>(indices.size());
    elements.push_back(e);
}

std::uint32_t UiMesh::add(const UiVertex& v) {
    if (elements.empty()) begin(UiPass::Solid);
    UiElement& e = elements.back();
    e.min = glm::min(e.min, v.position);
    e.max = glm::max(e.max, v.position);
    vertices.push_back(v);
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void UiMesh::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (elements.empty()) begin(UiPass::Solid);
    indices.insert(indices.end(), {a, b, c});
    elements.back().indexCount += 3;
}

void UiMesh::batch() {
    drawIndices.clear();
    batches.clear();
    if (!elements.empty() && elements.back().indexCount == 0) elements.pop_back();
    const std::size_t n = elements.size();
    // Depth: at least that of every earlier element it overlaps, one more when that one needs
    // another program. Past a few thousand elements the quadratic search is skipped (widget order).
    if (n <= 4000) {
        for (std::size_t i = 0; i < n; ++i) {
            int d = 0;
            for (std::size_t j = 0; j < i; ++j)
                if (overlaps(elements[i], elements[j]))
                    d = std::max(d,
                                 elements[j].depth + (sameKey(elements[i], elements[j]) ? 0 : 1));
            // A Solid panel at 0 puts a glyph element over it at 1 and a second Solid panel over
            // that at 2; a panel clear of them stays at 0 and can join the first one's batch.
            elements[i].depth = d;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) elements[i].depth = int(i);
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Textures in order of first use, so the order of draws does not depend on addresses.
    std::vector<const Texture*> textures;
    auto textureRank = [&](const Texture* t) -> std::size_t {
        if (!t) return 0;
        auto it = std::find(textures.begin(), textures.end(), t);
        if (it == textures.end()) {
            textures.push_back(t);
            return textures.size();
        }
        return std::size_t(it - textures.begin()) + 1;
    };
    std::vector<std::size_t> rank(n);
    // Ranked in widget order before sorting, since ranking inside the comparison would depend on
    // which pairs the sort happens to visit.
    for (std::size_t i = 0; i < n; ++i) rank[i] = textureRank(elements[i].texture);
    // Overlapping elements with the same program and texture may share a depth, so only the sort's
    // stability keeps the later one on top.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const UiElement &x = elements[a], &y = elements[b];
        if (x.depth != y.depth) return x.depth < y.depth;
        if (x.pass != y.pass) return x.pass < y.pass;
        return rank[a] < rank[b];
    });
    drawIndices.reserve(indices.size());
    for (std::size_t i : order) {
        const UiElement& e = elements[i];
        // Depth is not compared, so a batch can run on into the next depth.
        if (batches.empty() || batches.back().pass != e.pass || batches.back().texture != e.texture)
            batches.push_back(
                {e.pass, e.texture, static_cast<std::uint32_t>(drawIndices.size()), 0});
        drawIndices.insert(drawIndices.end(), indices.begin() + e.firstIndex,
                           indices.begin() + e.firstIndex + e.indexCount);
        batches.back().indexCount += e.indexCount;
    }
}

}  // namespace engine
