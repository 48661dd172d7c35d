/*
 * Checks that an object carries a Velmora_Drop before hiding it, so a refused object keeps its
 * position and scale.
 */
#include "game/hole/pool_extentions.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/hole/drop.h"

void Velmora_PoolExtentions::returnPool(engine::GameObject* obj) {
    if (!obj) {
        engine::Log::warning("returnPool: no object");
        return;
    }
    // The component that getNew adds is what marks an object as pooled.
    Velmora_Drop* drop = obj->getComponent<Velmora_Drop>();
    if (!drop) {
        engine::Log::warning(fmt::format("returnPool: '{}' is not a pooled object", obj->name));
        return;
    }
    obj->transform().setPosition(engine::Vec3(999.0f));
    obj->transform().setLocalScale(engine::Vec3(0.0f));
    drop->refresh();
}
