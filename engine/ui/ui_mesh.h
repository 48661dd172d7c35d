#pragma once
/// The interface geometry of one frame, built on the CPU from the widgets (so it can be checked
/// without a GPU), then put in as few draw calls as the widgets' overlaps allow: each element
/// (one widget's part drawn by one program) gets a depth one above the elements it overlaps
/// that need another program, and elements are drawn by depth, then by program, then in widget
/// order, as the usual engines batch their canvases. What overlaps keeps its order.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Texture;

/// The program that draws an element.
enum class UiPass : std::uint8_t {
    Solid = 0,    ///< plain colour
    Shape = 1,    ///< rounded box / circle / ring from the vertex `shape`, antialiased
    Texture = 2,  ///< the element's texture times colour (masked by `shape` when it has a radius)
    Glyph = 3,    ///< distance fields from the font atlas: glyphs, and the icons kept there
};

struct UiVertex {
    Vec2 position;  ///< canvas units
    Vec2 uv;
    std::uint8_t color[4];
    Vec2 local;    ///< position relative to the widget's centre, in its own (unscaled) units
    Vec4 shape;    ///< half width, half height, corner radius, ring thickness (0: filled)
    float weight;  ///< glyphs: extra thickness in distance-field units (bold)
};

struct UiElement {
    UiPass pass = UiPass::Solid;
    const Texture* texture = nullptr;              ///< UiPass::Texture only
    std::uint32_t firstIndex = 0, indexCount = 0;  ///< in `indices`
    Vec2 min{1e30f}, max{-1e30f};                  ///< bounds in canvas units
    int depth = 0;
};

struct UiBatch {
    UiPass pass = UiPass::Solid;
    const Texture* texture = nullptr;
    std::uint32_t firstIndex = 0, indexCount = 0;  ///< in `drawIndices`
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;  ///< in widget order
    std::vector<UiElement> elements;
    std::vector<std::uint32_t> drawIndices;  ///< reordered by batch()
    std::vector<UiBatch> batches;            ///< made by batch()
    int quads = 0;

    void clear();
    /// Starts an element: what follows is drawn by this pass (and texture).
    void begin(UiPass pass, const Texture* texture = nullptr);
    std::uint32_t add(const UiVertex& v);
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// Orders the elements into batches (drawIndices, batches).
    void batch();
};

}  // namespace engine
