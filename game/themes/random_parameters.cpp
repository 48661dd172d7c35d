/*
 * Draws seven random values from the ranges and writes them to a transform as local position,
 * rotation and scale.
 */
#include "game/themes/random_parameters.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"

void Velmora_RandomParameters::apply(engine::Transform& t, float scaleFactor) const {
    using engine::Random;
    const float x = Random::range(xMin, xMax);
    const float y = Random::range(yMin, yMax);
    const float z = Random::range(zMin, zMax);
    t.setLocalPosition({x, y, z});
    const float rx = Random::range(rxMin, rxMax);
    const float ry = Random::range(ryMin, ryMax);
    const float rz = Random::range(rzMin, rzMax);
    t.setLocalEulerAngles({rx, ry, rz});
    // One factor serves all three axes, so proportions are kept: a draw of 1.5 with scaleFactor 2
    // gives 3.
    const float s = Random::range(sMin, sMax) * scaleFactor;
    t.setLocalScale(engine::Vec3(s));
}
