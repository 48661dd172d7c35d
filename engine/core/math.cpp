/*
 * Converts between Euler angles and quaternions; a round trip keeps the rotation but not
 * necessarily the angles, so (100, 0, 0) returns as about (80, 180, 180).
 */
#include "engine/core/math.h"

#include <cmath>

namespace engine {

Quat eulerDegrees(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

static float wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    // -90 becomes 270, while a rounding residue such as -0.0001 would become 359.9999 and is
    // snapped to 0.
    if (w >= 359.9995f) w = 0;
    return w;
}

Vec3 toEulerDegrees(const Quat& q) {
    // Inverse of R = Ry * Rx * Rz.
    const Mat4 m = glm::mat4_cast(glm::normalize(q));
    const float sx = -m[2][1];  // row 1, column 2 in row-major terms
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same axis, so z is fixed at 0 and y
        // carries the whole turn.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

}  // namespace engine
