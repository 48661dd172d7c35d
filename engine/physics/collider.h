#pragma once
/// Base of every collider: one shape on its object, placed by the object's transform and scaled by
/// its world (lossy) scale, following both when they change. Without a Rigidbody on the object or
/// an ancestor the collider is static; moving it by code is allowed and then it pushes and carries
/// dynamic bodies like a kinematic one. Under a Rigidbody it is part of that body; several
/// colliders under one Rigidbody make one compound body (continuous collision detection then no
/// longer applies: Bullet sweeps single convex shapes only).
/// Every collider takes its object's layer, also inside a compound body; the layer matrix of the
/// PhysicsWorld decides which layers collide and which triggers see which.
/// A trigger collider does not collide. Once per physics step it reports onTriggerEnter /
/// onTriggerStay / onTriggerExit, for each other collider its shape overlaps, to the enabled
/// components of its own object and of the other collider's object (and of the objects of their
/// rigid bodies, when those differ), after the step and before `update`. A pair reports when at
/// least one of the two belongs to a Rigidbody; two triggers never do. A collider that is
/// destroyed, disabled or deactivated simply stops being reported (no exit).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderState;
struct Access;
}  // namespace physics_detail

class Collider : public Component {
public:
    /// The shape in the object's local space before scaling, as the subclasses describe it.
    struct Shape {
        enum class Kind { Box, Sphere, Capsule, Cylinder, Convex };
        Kind kind = Kind::Box;
        Vec3 center{0};
        Vec3 size{1};                               // box: full size
        float radius = 0.5f;                        // sphere, capsule, cylinder
        float height = 2;                           // capsule (caps included), cylinder
        int axis = 1;                               // capsule and cylinder: 0 = X, 1 = Y, 2 = Z
        const std::vector<Vec3>* points = nullptr;  // convex: hull points (owned by the collider)
    };

    Collider() = default;
    ~Collider() override;

    bool isTrigger() const { return _trigger; }
    void setTrigger(bool trigger);

    /// The rigid body this collider moves with (on its object or the nearest ancestor), or null.
    Rigidbody* rigidbody() const;

    /// World-space box around the shape as it is placed now.
    Bounds bounds() const;

    /// Surface material: friction coefficient (default 0.6) and bounciness 0..1 (default 0).
    /// A compound body uses the values of its first collider.
    float friction() const { return _friction; }
    void setFriction(float friction);
    float bounciness() const { return _bounciness; }
    void setBounciness(float bounciness);

    virtual Shape shape() const = 0;

    void onLayerChanged() override;

protected:
    void onEnable() override;
    void onDisable() override;
    /// Subclasses call this after a change of their size or centre.
    void shapeChanged();

private:
    friend struct physics_detail::Access;

    bool _trigger = false;
    float _friction = 0.6f;
    float _bounciness = 0;
    physics_detail::ColliderState* _state = nullptr;
    PhysicsWorld* _world = nullptr;
};

}  // namespace engine
