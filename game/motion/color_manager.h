#pragma once
/// Colour construction for the whole game (static) and, on the scene component, colour fades.
/// Colours from hex text are cached by their text; the component starts every scene that holds
/// it with an empty cache. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/single.h"
#include "game/common/events.h"

namespace engine {
class Image;
class Label;
class CanvasGroup;
}  // namespace engine

class Velmora_ColorManager : public engine::Component {
public:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Cache = std::unordered_map<std::string, engine::Color, TextHash, std::equal_to<>>;

    static inline engine::Single<Velmora_ColorManager> instance;
    /// Keys compare exactly: "FFFFFF" and "ffffff" are two entries. Absent until first needed.
    static inline std::optional<Cache> colorCache;

    /// Channels divided by 255 as floats, not clamped.
    static engine::Color Color(int R, int G, int B, int A);
    static engine::Color Color(int R, int G, int B);
    /// Six or eight hex digits (RRGGBB, RRGGBBAA), optionally after a "#". Throws
    /// std::invalid_argument for anything else and caches nothing then; the engine logs it at
    /// the calling callback and the caller's step is abandoned.
    static engine::Color Color(std::string_view hex);
    /// Opaque, each channel an integer 0..254 over 255.
    static engine::Color RandomColor();

    /// Colour change of an image and/or a label (either may be null) from start to end: begins
    /// after `delay` (next frame at the earliest), ends on exactly `end`, then calls callBack.
    engine::RoutineHandle startLerp(engine::Image* img, engine::Label* txt, engine::Color start,
                                    engine::Color end, float animTime, float delay,
                                    Velmora_NoParameterDelegate callBack = {});
    /// Alpha fade of a canvas group to `target`; a zero delay begins in this very frame.
    engine::RoutineHandle fadeCanvas(engine::CanvasGroup* canvas, float target, float animTime,
                                     float delay);

protected:
    void awake() override;
    void onDestroy() override;

private:
    static engine::Routine lerpColor(engine::Ref<engine::Image> img, engine::Ref<engine::Label> txt,
                                     engine::Color start, engine::Color end, float animTime,
                                     float delay, Velmora_NoParameterDelegate callBack);
    static engine::Routine fadeCnvs(engine::Ref<engine::CanvasGroup> canvas, float target,
                                    float animTime, float delay);
};
