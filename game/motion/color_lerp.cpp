/*
 * Takes the element's current colour for both ends, so a caller sets only what differs, then hands
 * the values to the scene's manager.
 */
#include "game/motion/color_lerp.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/motion/color_manager.h"

Velmora_ColorLerp::Velmora_ColorLerp(engine::Image* i) : img(i) {
    if (i) start = end = i->color();
}

Velmora_ColorLerp::Velmora_ColorLerp(engine::Label* t) : txt(t) {
    if (t) start = end = t->color();
}

engine::RoutineHandle Velmora_ColorLerp::run() {
    auto* manager = Velmora_ColorManager::instance.get();
    if (!manager) {
        engine::Log::warning("colour change dropped: no colour manager in the scene");
        return {};
    }
    // The routine keeps its own copies, so this object may go once run returns.
    return manager->startLerp(img.get(), txt.get(), start, end, animTime, delay, callBack);
}
