#pragma once
/// A rigid body gives its object, and the colliders on it and on its children (one compound body),
/// mass, gravity and collisions. A dynamic body is moved by the simulation, which writes the
/// object's transform after every fixed step; setting the transform teleports it. A kinematic body
/// follows its transform as code moves it and pushes and carries dynamic bodies on the way.
/// Every setting may be changed at any time; a change of the kinematic flag takes effect at the
/// next physics step. Units: kg, m, s, radians. Main thread only.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct Body;
struct Access;
}  // namespace physics_detail

/// Axes along (position) or about (rotation) which the simulation may not move a body, in world
/// space. Values as in the usual game engines, so they combine with | and &.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(std::uint32_t(a) | std::uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(std::uint32_t(a) & std::uint32_t(b));
}
constexpr bool hasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (std::uint32_t(set) & std::uint32_t(flags)) != 0;
}

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return _mass; }
    /// Kilograms, > 0 (smaller values are raised to 1e-4).
    void setMass(float kg);

    bool isKinematic() const { return _kinematic; }
    /// Kinematic: follows its transform. Switching to dynamic starts it at rest, awake.
    void setKinematic(bool kinematic);

    bool useGravity() const { return _useGravity; }
    void setUseGravity(bool use);

    /// Linear and angular drag, per second, >= 0 (velocity shrinks by 1 / (1 + drag * dt) a step).
    float drag() const { return _drag; }
    void setDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void setAngularDrag(float drag);

    RigidbodyConstraints constraints() const { return _constraints; }
    void setConstraints(RigidbodyConstraints constraints);

    /// Continuous collision detection (on by default): a body moving more than its own thickness
    /// in a step is swept so that it cannot pass through thin floors and walls.
    bool continuousCollision() const { return _continuous; }
    void setContinuousCollision(bool on);

    /// World linear velocity, m/s. A set velocity replaces the current one and wakes the body;
    /// for the next step it is the body's velocity (gravity adds to it only from the step after).
    /// No effect on a kinematic body, whose velocity follows its motion.
    Vec3 velocity() const;
    void setVelocity(const Vec3& velocity);
    /// World angular velocity, radians per second.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& velocity);

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// The transform's world placement (the simulation writes it after every step).
    Vec3 position() const;
    Quat rotation() const;
    /// Moves the transform; a kinematic body travels there during the next step, a dynamic one is
    /// teleported.
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);

    /// Resting bodies fall asleep and cost (almost) nothing until something touches or moves them.
    void wakeUp();
    void sleep();
    bool isSleeping() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend struct physics_detail::Access;

    float _mass = 1;
    float _drag = 0;
    float _angularDrag = 0.05f;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    bool _kinematic = false;
    bool _useGravity = true;
    bool _continuous = true;
    // Values given before the body exists, applied when it is built.
    Vec3 _pendingVelocity{0};
    Vec3 _pendingAngularVelocity{0};
    Vec3 _pendingForce{0};
    Vec3 _pendingTorque{0};
    bool _hasPendingVelocity = false;
    bool _hasPendingAngularVelocity = false;
    physics_detail::Body* _body = nullptr;
    PhysicsWorld* _world = nullptr;
};

}  // namespace engine
