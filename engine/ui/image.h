#pragma once
/// A coloured rectangle, a texture, or a drawn shape (rounded rectangle, circle, ring, icon),
/// optionally filled only in part: horizontally, vertically, or radially over 360 degrees,
/// clockwise from the top. Drawn shapes are antialiased at any size.
#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/icons.h"

namespace engine {

class Texture;

enum class ImageShape { Rectangle, RoundedRectangle, Circle, Ring, Icon };
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 0;    ///< RoundedRectangle (canvas units, clamped to half the short side)
    float ringThickness = 12;  ///< Ring (canvas units)
    Icon icon = Icon::None;    ///< shown when shape is Icon
    std::shared_ptr<Texture>
        texture;                  ///< drawn (tinted) when set; masked by RoundedRectangle/Circle
    Vec4 uvRect{0, 0, 1, 1};      ///< x, y, width, height in texture coordinates
    bool preserveAspect = false;  ///< keep the texture's (icons: a square) aspect, centred

    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;       ///< 0..1
    bool fillClockwise = true;  ///< Radial360
    int fillOrigin = 0;         ///< Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top

    /// Convenience: makes this image an icon.
    void setIcon(Icon i) {
        icon = i;
        shape = ImageShape::Icon;
    }

    void populate(UiMesh& mesh, const UiNode& node, float alpha) override;
    /// The filled part of a rectangle as a convex polygon (fan order), in the rectangle's space.
    static std::vector<Vec2> fillPolygon(const RectTransform::Box& box, FillMethod method,
                                         float amount, bool clockwise, int origin);
};

}  // namespace engine
