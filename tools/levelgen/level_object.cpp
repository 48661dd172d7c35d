/*
 * Derives an object's ground and height measures from its shape and scale, and turns shape letters
 * and kind texts into words for messages.
 */
#include "tools/levelgen/level_object.h"

#include <algorithm>
#include <cmath>

#include "game/core/level_space.h"

namespace levelgen {

// The larger horizontal scale counts, so a stretched object gets a circle that is too wide rather
// than too narrow: scale 1 by 2 gives a half of one whole baseSize.
float LevelObject::footprintRadius() const {
    const float half = 0.5f * std::max(scale.x, scale.z) * level_space::baseSize;
    switch (shape) {
        case 'S':
        case 'C':
            return half;
        case 'X':
            return 0.5f * level_space::propSize;
        default:
            // A square reaches farthest at its corners, about 1.414 times its half side from the
            // middle.
            return half * std::sqrt(2.0f);
    }
}

float LevelObject::standingY() const {
    // The prop ignores the scale field, so only its own height counts.
    if (shape == 'X') return 0.5f * level_space::propSize;
    return 0.5f * scale.y * level_space::baseSize;
}

float LevelObject::across() const {
    if (shape == 'X') return level_space::propSize;
    return std::max(scale.x, scale.z) * level_space::baseSize;
}

const char* shapeName(char shape) {
    switch (shape) {
        case 'B':
            return "cube";
        case 'S':
            return "sphere";
        case 'C':
            return "cylinder";
        case 'P':
            return "pyramid";
        case 'X':
            return "prop";
        default:
            return "unknown shape";
    }
}

const char* kindName(const std::string& kind) {
    if (kind == "0") return "Kill";
    if (kind == "1") return "Save";
    if (kind == "2") return "coin";
    return "obstacle";
}

}  // namespace levelgen
