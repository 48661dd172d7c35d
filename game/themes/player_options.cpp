/*
 * Reads each switch from the preferences on every call and keeps no copy, so a stored change takes
 * effect at the next read. The setters store first, then emit a trace and raise onChanged, so
 * listeners that read back see the new value.
 */
#include "game/themes/player_options.h"

#include <string>
#include <utility>

#include "engine/app/application.h"
#include "engine/core/log.h"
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

// The device's preference is only the fallback, so it is followed until setReduceMotion stores a
// choice.
bool Velmora_PlayerOptions::reduceMotion() {
    return engine::Prefs::getInt(ReduceMotionKey,
                                 engine::Application::prefersReducedMotion() ? 1 : 0) != 0;
}

void Velmora_PlayerOptions::setReduceMotion(bool on) {
    engine::Prefs::setInt(ReduceMotionKey, on ? 1 : 0);
    engine::Trace::emit("ui", "reduce_motion.state", {{"on", on}});
    onChanged.invoke();
}

void Velmora_PlayerOptions::logOnce() {
    static bool logged = false;
    // exchange marks the line as logged and returns the earlier value in one step.
    if (std::exchange(logged, true)) return;
    const bool stored = engine::Prefs::has(ReduceMotionKey);
    engine::Log::info(std::string("options: shape cue ") + (shapeCue() ? "on" : "off") +
                      ", reduce motion " + (reduceMotion() ? "on" : "off") +
                      (stored ? " (the player's choice)" : " (the device's preference)"));
}
