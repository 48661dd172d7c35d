#pragma once
/// Start and end placement of the object a move drives.
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

struct Velmora_ObjectProperties {
    engine::Ref<engine::GameObject> obj;
    engine::Vec3 startPosition{0}, endPosition{0};            // world
    engine::Vec3 startLocalPosition{0}, endLocalPosition{0};  // relative to the parent
    engine::Vec3 startScale{1}, endScale{1};                  // local
};
