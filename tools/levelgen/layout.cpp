/*
 * Makes objects that stand on the platform and keeps the list of those placed. tryPlace() adds an
 * object only after fits() has compared it with the region and with the whole list, so the order
 * of placing decides which objects find room. The counts are worked out from that list on each
 * call, so nothing else needs updating when an object is added.
 */
#include "tools/levelgen/layout.h"

#include <algorithm>
#include <cmath>

#include "game/core/level_space.h"

namespace levelgen {

Region Region::playable() {
    return {-level_space::playableHalfWidth, level_space::playableHalfWidth,
            level_space::playableMinZ, level_space::playableMaxZ};
}

LevelObject makeObject(char shape, float size, float x, float z, float angle,
                       const std::string& kind, float height) {
    LevelObject object;
    object.shape = shape;
    object.kind = kind;
    if (shape == 'X') {
        // The prop keeps its own size and turn; the file still carries neutral fields.
        object.scale = {1.0f, 1.0f, 1.0f};
        object.angle = 0.0f;
    } else {
        // Only shape C uses height, and only when it is positive: size 0.5 with height 0.9 gives
        // {0.5, 0.9, 0.5}, while height 0 gives 0.5 on each axis.
        const float tall = shape == 'C' && height > 0.0f ? height : size;
        object.scale = {size, tall, size};
        object.angle = shape == 'S' || shape == 'C' ? 0.0f : angle;
    }
    object.position = {x, 0.0f, z};
    // The checker compares y with this same standingY(), so it is asked for once shape, kind and
    // scale are set.
    object.position.y = object.standingY();
    return object;
}

// Footprints are compared as circles: two of radius 0.25 with a gap of 0.03 need centres at least
// 0.53 apart. The gap does not apply at the region's edges.
bool Layout::fits(const LevelObject& object, const Region& region, float gap) const {
    const float r = object.footprintRadius();
    if (!region.holds(object.position.x, object.position.z, r)) return false;
    return std::none_of(_objects.begin(), _objects.end(), [&](const LevelObject& other) {
        return std::hypot(object.position.x - other.position.x,
                          object.position.z - other.position.z) < r + other.footprintRadius() + gap;
    });
}

bool Layout::tryPlace(const LevelObject& object, const Region& region, float gap) {
    if (!fits(object, region, gap)) return false;
    _objects.push_back(object);
    return true;
}

int Layout::kills() const {
    return static_cast<int>(std::count_if(_objects.begin(), _objects.end(),
                                          [](const LevelObject& o) { return o.isKill(); }));
}

int Layout::saves() const {
    return static_cast<int>(std::count_if(_objects.begin(), _objects.end(),
                                          [](const LevelObject& o) { return o.isSave(); }));
}

int Layout::avoided() const {
    return static_cast<int>(std::count_if(_objects.begin(), _objects.end(),
                                          [](const LevelObject& o) { return o.isAvoided(); }));
}

}  // namespace levelgen
