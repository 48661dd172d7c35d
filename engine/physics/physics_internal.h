#pragma once
/// Internal to engine/physics: the records behind Rigidbody and Collider components and the state
/// of the PhysicsWorld. Bullet types are only forward-declared here; the engine/physics .cpp files
/// that use them include <btBulletDynamicsCommon.h>. Main thread only.
///
/// One Body is one Bullet collision object:
///   kind       made by                     follows / writes          collides as
///   Dynamic    a Rigidbody                 writes its root transform  every part's layer
///   Kinematic  a kinematic Rigidbody, or   follows its root transform
///              a static collider moved by code (movedStatic)
///   Static     a collider without body     (never moves)
///   Trigger    a trigger collider          follows its transform      reports, never pushes
/// A Rigidbody's body is made of all enabled, non-trigger colliders on its object and on children
/// that have no Rigidbody of their own (its parts); one part is used directly, several make a
/// compound shape around their common centre of mass.
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

class btCollisionObject;
class btRigidBody;
class btCollisionShape;
class btCompoundShape;
class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btTransform;
class btVector3;
class btQuaternion;

namespace engine {

class Transform;

namespace physics_detail {

struct Body;
class BodyMotionState;
class LayerFilter;

/// Bit b of rows[a] is set when layers a and b collide (kept symmetric).
struct LayerMatrix {
    std::array<std::uint32_t, 32> rows;
    LayerMatrix() { rows.fill(LayerMask::all); }
    bool collide(int a, int b) const { return ((rows[a & 31] >> (b & 31)) & 1u) != 0; }
    /// Whether any layer of `a` collides with any layer of `b`.
    bool anyCollide(std::uint32_t a, std::uint32_t b) const {
        while (a) {
            if (rows[std::countr_zero(a)] & b) return true;
            a &= a - 1;
        }
        return false;
    }
};

/// Per collider: its Bullet shape (built for one world scale) and where it sits in its body.
struct ColliderState {
    explicit ColliderState(Collider& c);
    ~ColliderState();
    ColliderState(const ColliderState&) = delete;
    ColliderState& operator=(const ColliderState&) = delete;

    Collider* collider;
    Transform* transform;  // the collider's own
    Body* body = nullptr;
    btCollisionShape* shape = nullptr;  // owned; null when the description gives no shape
    Vec3 shapeScale{0};                 // the world scale the shape was built for
    bool shapeDirty = true;             // the description changed since the shape was built
    bool queued = false;                // waiting in Impl::pendingColliders
    std::uint64_t seenVersion = 0;      // transform version when placement and scale were read
    Vec3 center{0};                     // the description's centre, local units
    Vec3 rootPos{0};                    // shape frame relative to the body's root transform
    Quat rootRot{1, 0, 0, 0};
    float volume = 0;
    float innerRadius = 0;  // radius of a sphere that fits inside the shape (for CCD)
    int layer = 0;
};

enum class BodyKind : std::uint8_t { Static, Kinematic, Dynamic, Trigger };

struct Body {
    Body();
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    BodyKind kind = BodyKind::Static;
    bool movedStatic = false;                // a static collider moved by code, now kinematic
    Rigidbody* rigidbody = nullptr;          // the Rigidbody that made the body
    Collider* single = nullptr;              // the collider that made a static or trigger body
    Rigidbody* attachedRigidbody = nullptr;  // a trigger's Rigidbody above it (compared only)
    Transform* root = nullptr;               // followed (kinematic, static, trigger) or written
    Transform* rootParent = nullptr;         // to notice re-parenting of static and trigger bodies
    std::vector<ColliderState*> parts;       // colliders making the shape
    std::vector<ColliderState*> children;    // compound child index -> part
    btCollisionObject* object = nullptr;     // owned; a btRigidBody except for triggers
    btRigidBody* rb = nullptr;               // object as a rigid body, or null
    btCompoundShape* compound = nullptr;     // owned
    std::unique_ptr<BodyMotionState> motion;
    Vec3 framePos{0};  // body frame (centre of mass) relative to the root transform, world units
    Quat frameRot{1, 0, 0, 0};
    bool frameIdentity = true;
    float innerRadius = 0;
    std::uint64_t writtenVersion = 0;  // root transform version last read or written
    std::uint32_t layerBits = 0;       // layers of the parts
    std::size_t index = 0;             // position in Impl::bodies
    bool inWorld = false;
    bool rebuild = true;    // shape, mass or kind must be (re)built
    bool refilter = false;  // a layer changed: re-insert into the broadphase
    bool rekind = false;    // the kinematic flag changed: new mass and flags, same shape
    bool velocityOverride = false;
};

// Conversions between the engine's glm values and Bullet's (bullet_setup.cpp).
btVector3 toBt(const Vec3& v);
btQuaternion toBt(const Quat& q);
Vec3 toVec3(const btVector3& v);
Quat toQuat(const btQuaternion& q);

struct Pose {
    Vec3 position;
    Quat rotation;
};
btTransform toBt(const Pose& pose);
/// The body frame (its centre of mass) from the root transform's world placement.
Pose bodyPose(const Body& b);
/// Where a collider's shape frame sits relative to its body's root transform, in world units.
Pose relativeToRoot(const Transform& root, const ColliderState& s);

/// Whether two bodies may meet (the broadphase filter): the layer matrix, and the rules that two
/// non-dynamic bodies never collide, triggers never meet triggers, and a trigger reports only
/// when it or the other belongs to a Rigidbody (not its own).
bool bodiesMeet(const Body& a, const Body& b, const LayerMatrix& matrix);

/// The collider of `body` at compound child `index` (or its only collider), or null.
Collider* colliderAt(const Body& body, int index);

/// A collider that is enabled, on an active object, and not about to be destroyed.
bool isLive(const Collider* collider);

/// Shapes, mass and tuning shared by the PhysicsWorld and the bare reference world of the
/// benchmark, so that both simulate identically.
void configureWorld(btDiscreteDynamicsWorld& world);
btCollisionShape* makeShape(const Collider::Shape& shape, const Vec3& scale, float* volume,
                            float* innerRadius);
void configureBody(btRigidBody& body, float friction, float bounciness);
void configureCcd(btRigidBody& body, float innerRadius, bool on);
float dampingFor(float drag);

/// Motion given to a Rigidbody before its body was (re)built.
struct PendingMotion {
    Vec3 velocity{0};
    Vec3 angularVelocity{0};
    Vec3 force{0};
    Vec3 torque{0};
    bool hasVelocity = false;
    bool hasAngularVelocity = false;
};

/// Private members of the components, for the physics code only.
struct Access {
    static physics_detail::Body*& body(Rigidbody& r) { return r._body; }
    static PhysicsWorld*& world(Rigidbody& r) { return r._world; }
    static ColliderState*& state(Collider& c) { return c._state; }
    static PhysicsWorld*& world(Collider& c) { return c._world; }
    static PhysicsWorld::Impl& impl(PhysicsWorld& w) { return *w._impl; }
    static PendingMotion takePending(Rigidbody& r) {
        PendingMotion p{r._pendingVelocity,    r._pendingAngularVelocity,
                        r._pendingForce,       r._pendingTorque,
                        r._hasPendingVelocity, r._hasPendingAngularVelocity};
        r._pendingVelocity = r._pendingAngularVelocity = r._pendingForce = r._pendingTorque =
            Vec3(0);
        r._hasPendingVelocity = r._hasPendingAngularVelocity = false;
        return p;
    }
};

/// One trigger overlap: the trigger collider and the other one, by generation-checked handles.
struct TriggerPair {
    std::uint64_t triggerKey = 0;
    std::uint64_t otherKey = 0;
    Ref<Collider> trigger;
    Ref<Collider> other;
    bool operator<(const TriggerPair& o) const {
        return triggerKey != o.triggerKey ? triggerKey < o.triggerKey : otherKey < o.otherKey;
    }
    bool operator==(const TriggerPair& o) const {
        return triggerKey == o.triggerKey && otherKey == o.otherKey;
    }
};

enum class TriggerPhase : std::uint8_t { Enter, Stay, Exit };

struct TriggerEvent {
    TriggerPhase phase;
    Ref<Collider> trigger;
    Ref<Collider> other;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Bullet
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<physics_detail::LayerFilter> filter;
    btCollisionShape* emptyShape = nullptr;  // owned; the shape of a body without colliders

    physics_detail::LayerMatrix matrix;
    Vec3 gravity{0, -9.81f, 0};
    std::vector<std::unique_ptr<physics_detail::Body>> bodies;
    std::vector<Ref<Collider>> pendingColliders;
    std::vector<Ref<Rigidbody>> pendingRigidbodies;
    std::vector<physics_detail::Body*> velocityOverrides;
    bool anyRebuild = false;
    // While a bulk load is rebuilt: new bodies wait here to enter Bullet in balanced order.
    std::vector<physics_detail::Body*>* deferredAdds = nullptr;
    bool matrixChanged = false;
    std::uint64_t steps = 0;

    // Trigger bookkeeping (trigger_events.cpp)
    std::vector<physics_detail::TriggerPair> overlaps;     // last step's, sorted
    std::vector<physics_detail::TriggerPair> newOverlaps;  // scratch
    std::vector<physics_detail::TriggerEvent> events;
    std::vector<Ref<Component>> scratchComponents;
    bool dispatching = false;

    // Calls from the components (body_registry.cpp)
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void colliderDestroyed(Collider& c);
    void colliderShapeChanged(Collider& c);
    void colliderKindChanged(Collider& c);
    void colliderLayerChanged(Collider& c);
    void colliderMaterialChanged(Collider& c);
    void rigidbodyEnabled(Rigidbody& r);
    void rigidbodyDisabled(Rigidbody& r);
    void rigidbodyDestroyed(Rigidbody& r);
    void rigidbodyKindChanged(Rigidbody& r);
    void overrideVelocity(physics_detail::Body& b);
    void applyGravitySetting(physics_detail::Body& b);

    /// Brings Bullet up to date: pending components become bodies, moved transforms reach their
    /// bodies, changed bodies are rebuilt or re-filtered.
    void prepare();
    void step(float dt);

    // body_registry.cpp
    enum class Removal { Disable, Destroy };
    void queue(Collider& c);
    void resolvePending();
    void resolve(Collider& c);
    physics_detail::Body& bodyFor(Rigidbody& r);
    void syncBodies();
    void rebuildBodies();
    physics_detail::Body& createBody(physics_detail::BodyKind kind, Transform& root);
    void destroyBody(physics_detail::Body& b, Removal how);
    void detach(Collider& c, Removal how);
    void releaseShape(physics_detail::Body& b, bool wake);
    void removeFromWorld(physics_detail::Body& b, bool wake);
    void addToWorld(physics_detail::Body& b);
    void wakeTouching(physics_detail::Body& b);
    void build(physics_detail::Body& b);
    void refilter(physics_detail::Body& b);
    void rekind(physics_detail::Body& b);
    void applyKind(physics_detail::Body& b, physics_detail::BodyKind previous);
    void makeKinematic(physics_detail::Body& b);
    static Rigidbody* findOwner(Collider& c);

    // trigger_events.cpp
    void collectTriggers();
    void dispatchTriggers();
};

}  // namespace engine
