/*
 * Resets a transform's local scale and position; the object overload checks its pointer and then
 * hands the work to the transform overload.
 */
#include "game/common/transform_extentions.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

void Velmora_TransformExtentions::ResetTransform(engine::Transform& transform) {
    transform.setLocalScale(engine::Vec3(1.0f));
    transform.setLocalPosition(engine::Vec3(0.0f));
}

void Velmora_TransformExtentions::ResetTransform(engine::GameObject* object) {
    if (!object) {
        engine::Log::warning("ResetTransform: no object");
        return;
    }
    ResetTransform(object->transform());
}
