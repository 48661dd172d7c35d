#pragma once
/// The player's comfort switches, kept in the store as ints: "shape_cue" (1, the default: every
/// Save object carries a colour-free stripe pattern besides its colour) and "reduce_motion" (1:
/// shorter camera flights, no confetti or shakes, popups fade instead of scaling; when nothing is
/// stored, the platform's own reduced-motion preference, off where it cannot be read).
#include "engine/core/event.h"

class Velmora_PlayerOptions {
public:
    static constexpr const char* ShapeCueKey = "shape_cue";
    static constexpr const char* ReduceMotionKey = "reduce_motion";
    /// How much of a camera flight's time is kept with reduced motion.
    static constexpr float ReducedFlightShare = 0.5f;

    static bool shapeCue();
    static void setShapeCue(bool on);
    static bool reduceMotion();
    static void setReduceMotion(bool on);

    /// One log line with both switches and where reduced motion came from; once per run.
    static void logOnce();

    /// Raised after either switch was set.
    static inline engine::Event<> onChanged;
};
