/*
 * Converts the screen's safe area from pixels to canvas units and lays the panel over it. awake
 * does the first fit, and lateUpdate compares the screen with the values stored by the last one,
 * refitting only on a difference. The resulting insets are static, so other code can read them
 * without the component.
 */
#include "game/themes/nimb_canvas_scaler.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

void Velmora_NimbCanvasScaler::awake() {
    // The static offsets survive a scene change, so they are zeroed in case the fit below returns
    // early.
    offsetMin = offsetMax = engine::Vec2(0);
    instance = this;
    calculateSafeArea();
}

void Velmora_NimbCanvasScaler::onDestroy() {
    if (instance == this) instance = nullptr;
}

void Velmora_NimbCanvasScaler::lateUpdate() {
    // A desktop window can be resized; a phone's screen does not change under a scene.
    if (engine::Screen::width() != _width || engine::Screen::height() != _height ||
        !(engine::Screen::safeArea() == _safe))
        calculateSafeArea();
}

void Velmora_NimbCanvasScaler::calculateSafeArea() {
    // The size is stored before it is checked, so an unusable one is reported once per change and
    // not every frame.
    _width = engine::Screen::width();
    _height = engine::Screen::height();
    _safe = engine::Screen::safeArea();
    if (_width <= 0 || _height <= 0) {
        engine::Log::warning(fmt::format(
            "screen fit: no screen size ({} x {}); the layout is left as it is", _width, _height));
        return;
    }
    engine::Canvas* canvas = nullptr;
    if (engine::Transform* parent = transform().parent())
        canvas = parent->gameObject().getComponent<engine::Canvas>();
    const float aspect = static_cast<float>(_width) / static_cast<float>(_height);
    velmoraFit = aspect >= referenceRatio ? Velmora_Fit::height : Velmora_Fit::width;
    if (canvas)
        canvas->matchWidthOrHeight = velmoraFit == Velmora_Fit::height ? 1.0f : 0.0f;
    else
        engine::Log::warning("screen fit: the safe-area panel has no canvas above it");

    auto* rect = getComponent<engine::RectTransform>();
    if (!rect) rect = gameObject().addComponent<engine::RectTransform>();
    // With anchors and pivot at the parent's bottom-left corner, anchoredPosition is directly the
    // safe area's inset.
    rect->anchorMin = rect->anchorMax = rect->pivot = engine::Vec2(0);
    const engine::Vec2 reference = canvas ? canvas->referenceResolution : engine::Vec2(1080, 1920);
    // Canvas units per pixel along the followed dimension. A 1440 x 3200 screen has aspect 0.45
    // and follows the width; against a reference of 1080 that gives 0.75, so an inset of 100
    // pixels becomes 75 units.
    const float k = velmoraFit == Velmora_Fit::width ? reference.x / static_cast<float>(_width)
                                                     : reference.y / static_cast<float>(_height);
    rect->sizeDelta = {_safe.width * k, _safe.height * k};
    rect->anchoredPosition = {_safe.x * k, _safe.y * k};
    offsetMin = rect->anchoredPosition;
    offsetMax = -offsetMin;
}
