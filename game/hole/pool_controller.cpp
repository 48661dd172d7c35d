/*
 * Registers one controller per scene as the shared instance that pools reach, and builds their
 * objects hidden far from the play area.
 */
#include "game/hole/pool_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/hole/drop.h"

void Velmora_PoolController::awake() {
    instance = this;
}

void Velmora_PoolController::onDestroy() {
    // A controller that has registered since keeps its place when this one goes.
    if (instance == this) instance = nullptr;
}

Velmora_Drop* Velmora_PoolController::getNew(const engine::Template& t) {
    engine::GameObject* object = scene().instantiate(t);
    object->transform().setLocalScale(engine::Vec3(1.0f));
    object->transform().setPosition(engine::Vec3(99999.0f));
    object->name += "_pooled";
    return object->addComponent<Velmora_Drop>();
}

void Velmora_PoolController::destroy(engine::GameObject* obj) {
    if (obj) scene().destroy(obj);
}
