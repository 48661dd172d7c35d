#pragma once
/// Small value types of the physics API: layer masks, force modes, query options, ray hits and
/// axis-aligned bounds. Distances in metres (world units), times in seconds.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;

/// Masks over the 32 layers: bit n set means layer n is included.
namespace LayerMask {
inline constexpr std::uint32_t all = 0xFFFFFFFFu;
inline constexpr std::uint32_t none = 0u;
constexpr std::uint32_t of(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
}  // namespace LayerMask

/// How addForce / addTorque read their vector: a force (N) or an acceleration (m/s²) acting over
/// the next step, or an impulse (N·s) or a velocity change (m/s) applied at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Whether a query reports trigger colliders.
enum class TriggerQuery { Ignore, Collide };

/// One hit of a ray: the collider (valid until its object is destroyed), the world point and
/// surface normal, and the distance from the ray's origin.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    /// The rigid body the hit collider belongs to, or null for a static collider.
    Rigidbody* rigidbody() const;
};

/// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(const Vec3& p) const {
        const Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool intersects(const Bounds& o) const {
        const Vec3 d = glm::abs(o.center - center);
        const Vec3 e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
};

}  // namespace engine
