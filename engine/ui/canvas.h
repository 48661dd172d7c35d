#pragma once
/// The root of an interface: a screen-space overlay drawn after the 3D scene, in canvas units.
/// The scaler maps the screen to canvas units as the usual game engines' canvas scaler does:
/// with ScaleWithScreenSize the scale is 2^lerp(log2(screenW / refW), log2(screenH / refH), match),
/// so match 0 follows the width and 1 the height; the canvas object's RectTransform then spans
/// screen / scale canvas units (its sizeDelta), origin at the bottom-left.
/// Widgets take presses in the canvas's update (see UiEventSystem), so interfaces work headless.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    ~Canvas() override;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;   ///< 0 width .. 1 height
    float constantScaleFactor = 1;  ///< pixels per canvas unit with ConstantPixelSize
    int sortingOrder = 0;           ///< canvases with a higher order draw later, on top

    static float scaleFor(Vec2 screen, Vec2 reference, float match);
    /// Pixels per canvas unit for the current screen.
    float scaleFactor() const;
    /// The canvas size in canvas units for the current screen.
    Vec2 size() const;
    /// Sets the canvas object's RectTransform to the canvas size (done every frame and whenever
    /// the interface is laid out).
    void refresh();
    Vec2 screenToCanvasPoint(Vec2 pixels) const { return pixels / scaleFactor(); }
    Vec2 canvasToScreenPoint(Vec2 units) const { return units * scaleFactor(); }

    /// A canvas with no canvas above it.
    bool isRootCanvas() const;
    /// Enabled canvases, in enabling order.
    static const std::vector<Canvas*>& all();
    /// Root canvases of a scene in draw order (sorting order, then enabling order).
    static std::vector<Canvas*> rootCanvases(const class Scene& scene);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
};

}  // namespace engine
