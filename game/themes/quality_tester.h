#pragma once
/// Registers itself; carries a frame-rate probe that nothing starts by default. When started,
/// the probe measures the real frame rate over 100 frames, logs it and steps `qualityLevel` up
/// above 56 fps or down below 30, then measures again.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/single.h"

class Velmora_QualityTester : public engine::Component {
public:
    static inline engine::Single<Velmora_QualityTester> Instance;
    static constexpr int MaxQualityLevel = 5;

    /// The quality step the probe settled on (the engine has no quality switch of its own yet).
    int qualityLevel = MaxQualityLevel;
    /// The last measured frames per second; 0 before the first measure.
    float lastFps = 0;

    engine::Routine probe();

protected:
    void awake() override;
    void onDestroy() override;
};
