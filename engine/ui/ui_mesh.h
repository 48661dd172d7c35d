#pragma once
/// The interface geometry of one frame, built on the CPU from the widgets (so it can be checked
/// without a GPU) and drawn by the renderer in as few calls as its textures allow.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Texture;

/// How the fragment shader colours a vertex's triangle.
enum class UiFill : std::uint8_t {
    Solid = 0,     ///< plain colour
    Shape = 1,     ///< rounded box / circle / ring from `shape`, antialiased
    Texture = 2,   ///< the batch's texture times colour (masked by `shape` when it has a radius)
    Glyph = 3,     ///< distance-field glyph from the font atlas
    Icon = 4,      ///< distance-field icon from the icon atlas
};

struct UiVertex {
    Vec2 position;  ///< canvas units
    Vec2 uv;
    std::uint8_t color[4];
    Vec2 local;     ///< position relative to the widget's centre, in its own (unscaled) units
    Vec4 shape;     ///< half width, half height, corner radius, ring thickness (0: filled)
    float fill;     ///< UiFill; glyphs and icons: + weight (extra thickness) / 2 in the fraction
};

struct UiBatch {
    const Texture* texture = nullptr;  ///< for UiFill::Texture vertices; null elsewhere
    std::uint32_t firstIndex = 0, indexCount = 0;
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiBatch> batches;
    int quads = 0;

    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
        quads = 0;
    }
    /// Starts a batch when the texture changes (null texture batches merge with any other).
    void useTexture(const Texture* texture) {
        if (!batches.empty() && (texture == nullptr || batches.back().texture == texture ||
                                 batches.back().texture == nullptr)) {
            if (texture) batches.back().texture = texture;
            return;
        }
        batches.push_back({texture, static_cast<std::uint32_t>(indices.size()), 0});
    }
    std::uint32_t add(const UiVertex& v) {
        vertices.push_back(v);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (batches.empty()) useTexture(nullptr);
        indices.insert(indices.end(), {a, b, c});
        batches.back().indexCount += 3;
    }
};

}  // namespace engine
