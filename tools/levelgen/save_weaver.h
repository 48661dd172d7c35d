#pragma once
/// Adds Save objects to a laid-out level without making it unwinnable: each one is kept only
/// if the hole can still reach every Kill object from its starting place without taking in a
/// Save object or obstacle.
#include "tools/levelgen/layout.h"
#include "tools/levelgen/rng.h"

namespace levelgen {

enum class SaveStyle {
    none,
    blockers,  // few, apart from the Kill objects: easy to see and steer round
    woven,     // among the Kill objects, so that the player must plan the way through
};

const char* saveStyleName(SaveStyle style);

class SaveWeaver {
public:
    /// Adds up to `count` Save objects in the given style; returns how many it placed.
    static int weave(Layout& layout, const Region& region, int count, SaveStyle style, Rng& rng);
    /// Stands up to `count` Save objects over the region before its Kill objects are scattered,
    /// each leaving room for the hole to pass between it and any other Save object or obstacle,
    /// so that the Kill objects scattered afterwards fall in between them.
    static int spread(Layout& layout, const Region& region, int count, Rng& rng);
};

}  // namespace levelgen
