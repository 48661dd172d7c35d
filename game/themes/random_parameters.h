#pragma once
/// Ranges of a random local placement: position per axis, Euler angles in degrees per axis, and a
/// uniform scale factor. Each value is drawn uniformly with both ends included.
#include "engine/core/math.h"

namespace engine {
class Transform;
}

struct Velmora_RandomParameters {
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
    float rxMin = 0, rxMax = 0, ryMin = 0, ryMax = 0, rzMin = 0, rzMax = 0;
    float sMin = 1, sMax = 1;

    /// Draws position, then rotation, then the scale factor, in that order, and applies them to
    /// t's local placement with the scale factor multiplied by scaleFactor.
    void apply(engine::Transform& t, float scaleFactor = 1) const;
};
