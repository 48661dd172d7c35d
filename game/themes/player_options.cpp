#include "game/themes/player_options.h"

#include "engine/app/application.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"

bool Velmora_PlayerOptions::shapeCue() {
    return engine::Prefs::getInt(ShapeCueKey, 1) != 0;
}

void Velmora_PlayerOptions::setShapeCue(bool on) {
    engine::Prefs::setInt(ShapeCueKey, on ? 1 : 0);
    engine::Trace::emit("ui", "shape_cue.state", {{"on", on}});
    onChanged.invoke();
}

bool Velmora_PlayerOptions::reduceMotion() {
    return engine::Prefs::getInt(ReduceMotionKey,
                                 engine::Application::prefersReducedMotion() ? 1 : 0) != 0;
}

void Velmora_PlayerOptions::setReduceMotion(bool on) {
    engine::Prefs::setInt(ReduceMotionKey, on ? 1 : 0);
    engine::Trace::emit("ui", "reduce_motion.state", {{"on", on}});
    onChanged.invoke();
}
