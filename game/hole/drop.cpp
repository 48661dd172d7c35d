#include "game/hole/drop.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/hole/pool.h"

void Velmora_Drop::refresh() {
    // Detached first: keeping the world placement under a scaled parent would leave the parked
    // object at its parent's scale instead of 1.
    transform().setParent(nullptr, false);
    transform().setLocalScale(engine::Vec3(1.0f));
    transform().setPosition(engine::Vec3(9999.0f));
    if (_idle) {
        engine::Log::warning(
            fmt::format("Velmora_Drop '{}' was returned twice; it is handed out once", name()));
        return;
    }
    _idle = true;
    if (!velmoraPool) {
        engine::Log::warning(
            fmt::format("Velmora_Drop '{}' has no pool to go back to; it stays parked", name()));
        return;
    }
    velmoraPool->push(this);
}
