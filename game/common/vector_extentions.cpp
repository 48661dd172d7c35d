#include "game/common/vector_extentions.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/common/cheap_math.h"

engine::Vec2 Velmora_VectorExtentions::CreateVector2(float range, float angle) {
    return {Velmora_CheapMath::Cos(angle) * range, -(Velmora_CheapMath::Sin(angle) * range)};
}

engine::Vec3 Velmora_VectorExtentions::CreateVector3(float range, float angle) {
    return {Velmora_CheapMath::Cos(angle) * range, -(Velmora_CheapMath::Sin(angle) * range), 0.0f};
}

// A helper that only ever left its input as it was would be useless to any caller, so it returns
// the changed copy, which is what its name promises.
engine::Vec3 Velmora_VectorExtentions::ChangeValue(const engine::Vec3& vector, float newValue,
                                                   int axis) {
    if (axis < 0 || axis > 2) {
        engine::Log::warning(
            fmt::format("ChangeValue: axis {} is not 0, 1 or 2; vector unchanged", axis));
        return vector;
    }
    engine::Vec3 changed = vector;
    changed[axis] = newValue;
    return changed;
}
