#pragma once
/// Fits the interface to the screen: on the full-screen panel under a canvas, it makes the
/// canvas follow the width on tall screens (width / height below 0.5613772) and the height on
/// wider ones, and sizes the panel to the device's safe area in canvas units. offsetMin is the
/// safe area's bottom-left inset, offsetMax its negation. Refitted when the screen changes.
#include "engine/app/application.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/single.h"
#include "game/themes/fit.h"

class Velmora_NimbCanvasScaler : public engine::Component {
public:
    static inline engine::Single<Velmora_NimbCanvasScaler> instance;
    static inline engine::Vec2 offsetMin{0}, offsetMax{0};
    static constexpr float referenceRatio = 0.5613772f;

    Velmora_Fit velmoraFit = Velmora_Fit::height;

    void calculateSafeArea();

protected:
    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    int _width = 0, _height = 0;
    engine::Rect _safe;
};
