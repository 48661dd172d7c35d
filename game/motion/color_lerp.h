#pragma once
/// One colour change of an image and/or a text label, filled in by the caller and run on
/// Velmora_ColorManager::instance:
///   Velmora_ColorLerp lerp(image);   // start = end = the image's colour
///   lerp.end.a = 0;
///   lerp.animTime = 0.3f;
///   lerp.run();                      // begins next frame
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/events.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

class Velmora_ColorLerp {
public:
    engine::Ref<engine::Image> img;
    engine::Ref<engine::Label> txt;
    float animTime = 0;
    float delay = 0;
    engine::Color start, end;
    Velmora_NoParameterDelegate callBack;

    explicit Velmora_ColorLerp(engine::Image* i);
    explicit Velmora_ColorLerp(engine::Label* t);

    /// Starts the change; an empty handle (and a log line) when the scene has no colour manager.
    engine::RoutineHandle run();
};
