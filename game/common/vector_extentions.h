#pragma once
/// Vectors from polar coordinates on the table sine and cosine. The second component is the
/// negated sine: angles grow from +x towards -y.
#include "engine/core/math.h"

class Velmora_VectorExtentions {
public:
    /// (Cos(angle) * range, -(Sin(angle) * range)).
    static engine::Vec2 CreateVector2(float range, float angle);
    /// (Cos(angle) * range, -(Sin(angle) * range), 0).
    static engine::Vec3 CreateVector3(float range, float angle);
    /// The vector with component `axis` (0 x, 1 y, 2 z) replaced; the argument is left alone.
    /// An axis outside 0..2 returns the vector unchanged, with a log line.
    static engine::Vec3 ChangeValue(const engine::Vec3& vector, float newValue, int axis);
};
