#pragma once
/// Readies a frame's interface (one mesh per root canvas, in drawing order, before batching) so
/// that the screen is filled about once: screen-wide dims are not drawn but folded into the
/// colours of what lies under them (and, through fold(), into the 3D pass's shading), what an
/// opaque panel hides is cut away, and the opaque panels' rectangles are handed on so that the
/// 3D pass and its upscale skip them too. No GPU needed.
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui_mesh.h"

namespace engine {

/// Whole screen pixels [x0, x1) x [y0, y1), origin bottom-left.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

/// `r` less every rectangle of `holes`, as disjoint rectangles (at most `limit`; when more
/// would be needed, `r` whole).
std::vector<PixelRect> subtractRects(const PixelRect& r, const std::vector<PixelRect>& holes,
                                     std::size_t limit = 64);

/// What the dims over a colour make of it: c * keep + add (alpha-blended draws; additive ones
/// keep only the factor).
struct ScreenFold {
    float keep = 1;
    Vec3 add{0};
    bool identity() const { return keep == 1 && add == Vec3(0); }
    Vec3 apply(Vec3 c) const { return c * keep + add; }
};

struct UiLayer {
    UiMesh* mesh = nullptr;
    Vec2 pixelsPerUnit{1, 1};  ///< screen pixels per canvas unit
};

class UiComposer {
public:
    /// Opaque rectangles smaller than this (pixels) are not worth cutting around.
    static constexpr long long kMinOccluder = 48 * 48;

    void compose(std::vector<UiLayer>& layers, int screenW, int screenH);
    /// The dims over the 3D world (identity when there are none).
    const ScreenFold& fold() const { return _fold; }
    /// Pixels every one of which an opaque interface element covers whole.
    const std::vector<PixelRect>& opaque() const { return _opaque; }
    /// Dims folded and quads cut away in the last compose (for tests and figures).
    int foldedDims() const { return _folded; }
    int cutQuads() const { return _cut; }

private:
    /// One element of one layer, in the global drawing order.
    struct ElementAt {
        UiLayer* layer;
        std::size_t element;
        UiElement& get() const { return layer->mesh->elements[element]; }
    };
    void foldDims(const std::vector<ElementAt>& all, std::vector<bool>& dropped, int screenW,
                  int screenH);
    void findOccluders(const std::vector<ElementAt>& all, const std::vector<bool>& dropped,
                       int screenW, int screenH);
    void cutHidden(std::vector<UiLayer>& layers, const std::vector<bool>& dropped);

    struct Occluder {
        PixelRect rect;
        std::size_t order;  // of its element in the whole interface
    };
    ScreenFold _fold;
    std::vector<PixelRect> _opaque;
    std::vector<Occluder> _occluders;
    int _folded = 0, _cut = 0;
};

}  // namespace engine
