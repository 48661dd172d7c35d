// Building bodies from their colliders: shapes and centre of mass, Bullet body and motion
// state, mass and flags for the kind; and the lighter changes of kind and of layers.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Access;
using physics_detail::Body;
using physics_detail::BodyKind;
using physics_detail::bodyPose;
using physics_detail::ColliderState;
using physics_detail::relativeToRoot;
using physics_detail::toBt;
using physics_detail::toQuat;
using physics_detail::toVec3;

namespace physics_detail {

/// Reads the root transform for kinematic bodies and writes it for dynamic ones. Bullet calls
/// setWorldTransform after every step for each awake dynamic body, and never for the others.
class BodyMotionState : public btMotionState {
public:
    explicit BodyMotionState(Body& body) : _body(body) {}

    void getWorldTransform(btTransform& t) const override { t = toBt(bodyPose(_body)); }

    void setWorldTransform(const btTransform& t) override {
        Quat q = toQuat(t.getRotation());
        Vec3 p = toVec3(t.getOrigin());
        if (!_body.frameIdentity) {
            q = q * glm::inverse(_body.frameRot);
            p -= q * _body.framePos;
        }
        _body.root->setPositionAndRotation(p, q);
        _body.writtenVersion = _body.root->version();
        // Colliders on the root moved with it: nothing to re-read for them.
        for (ColliderState* s : _body.parts)
            if (s->transform == _body.root) s->seenVersion = _body.writtenVersion;
    }

private:
    Body& _body;
};

Body::Body() = default;

Body::~Body() {
    delete object;
    delete compound;
}

}  // namespace physics_detail

void PhysicsWorld::Impl::build(Body& b) {
    releaseShape(b, true);
    const BodyKind previous = b.kind;
    const bool isNew = b.object == nullptr;
    if (b.rigidbody)
        b.kind = b.rigidbody->isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
    else if (b.kind != BodyKind::Trigger)
        b.kind = b.movedStatic ? BodyKind::Kinematic : BodyKind::Static;

    // The parts' shapes, built for their current world scale, and where they sit.
    Transform& root = *b.root;
    b.layerBits = 0;
    float totalVolume = 0;
    Vec3 weighted(0);
    for (ColliderState* s : b.parts) {
        const Collider::Shape desc = s->collider->shape();
        const Vec3 scale = s->transform->lossyScale();
        s->center = desc.center;
        if (s->shapeDirty || scale != s->shapeScale) {
            delete s->shape;
            s->shape = physics_detail::makeShape(desc, scale, &s->volume, &s->innerRadius);
            s->shapeScale = scale;
            s->shapeDirty = false;
        }
        s->seenVersion = s->transform->version();
        s->layer = s->collider->gameObject().layer();
        const auto pose = relativeToRoot(root, *s);
        s->rootPos = pose.position;
        s->rootRot = pose.rotation;
        if (!s->shape) continue;
        // Compound children are filtered by their own layers (see childShapesMeet).
        s->shape->setUserIndex(s->layer);
        s->shape->setUserPointer(&matrix);
        b.layerBits |= LayerMask::of(s->layer);
        b.children.push_back(s);
        totalVolume += s->volume;
        weighted += s->volume * s->rootPos;
    }

    btCollisionShape* shape = emptyShape;
    b.framePos = Vec3(0);
    b.frameRot = Quat(1, 0, 0, 0);
    b.innerRadius = 0;
    if (b.children.size() == 1) {
        // One shape is used directly: Bullet sweeps (CCD) only convex shapes, not compounds.
        const ColliderState* s = b.children.front();
        shape = s->shape;
        b.framePos = s->rootPos;
        b.frameRot = s->rootRot;
        b.innerRadius = s->innerRadius;
    } else if (b.children.size() > 1) {
        const Vec3 com = totalVolume > 0 ? weighted / totalVolume : Vec3(0);
        b.compound = new btCompoundShape(true, static_cast<int>(b.children.size()));
        for (const ColliderState* s : b.children)
            b.compound->addChildShape(btTransform(toBt(s->rootRot), toBt(s->rootPos - com)),
                                      s->shape);
        shape = b.compound;
        b.framePos = com;
    }
    b.frameIdentity = b.framePos == Vec3(0) && b.frameRot == Quat(1, 0, 0, 0);
    b.rootParent = root.parent();
    b.writtenVersion = root.version();
    const btTransform placement = toBt(bodyPose(b));
    const Collider* first = b.children.empty() ? nullptr : b.children.front()->collider;
    const float friction = first ? first->friction() : 0.6f;
    const float bounciness = first ? first->bounciness() : 0.0f;

    if (b.kind == BodyKind::Trigger) {
        if (!b.object) b.object = new btCollisionObject();
        b.object->setCollisionShape(shape);
        b.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        b.object->setWorldTransform(placement);
        b.object->setInterpolationWorldTransform(placement);
        // Always awake, so that overlaps with sleeping bodies are still computed every step.
        b.object->forceActivationState(DISABLE_DEACTIVATION);
        b.object->setUserPointer(&b);
        addToWorld(b);
        b.rebuild = b.refilter = b.rekind = false;
        return;
    }

    if (!b.rb) {
        b.motion = std::make_unique<physics_detail::BodyMotionState>(b);
        btRigidBody::btRigidBodyConstructionInfo info(0, b.motion.get(), shape);
        b.rb = new btRigidBody(info);
        b.object = b.rb;
        b.rb->setUserPointer(&b);
    } else {
        b.rb->setCollisionShape(shape);
    }
    b.rb->setWorldTransform(placement);
    b.rb->setInterpolationWorldTransform(placement);
    physics_detail::configureBody(*b.rb, friction, bounciness);
    applyKind(b, isNew ? BodyKind::Static : previous);
    addToWorld(b);
    applyGravitySetting(b);
    b.rebuild = b.refilter = b.rekind = false;
}

void PhysicsWorld::Impl::applyKind(Body& b, BodyKind previous) {
    btRigidBody& rb = *b.rb;
    const bool dynamic = b.kind == BodyKind::Dynamic;
    const float mass = dynamic ? b.rigidbody->mass() : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        if (rb.getCollisionShape() == emptyShape)
            inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else
            rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
    }
    rb.setMassProps(mass, inertia);
    // setMassProps(0) marks a body static; a kinematic one must not be (it would never be woken
    // or put to sleep), so the flags are set after it.
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);

    if (dynamic) {
        Rigidbody& r = *b.rigidbody;
        rb.setDamping(physics_detail::dampingFor(r.drag()),
                      physics_detail::dampingFor(r.angularDrag()));
        const auto c = r.constraints();
        using RC = RigidbodyConstraints;
        rb.setLinearFactor(btVector3(hasAny(c, RC::FreezePositionX) ? 0 : 1,
                                     hasAny(c, RC::FreezePositionY) ? 0 : 1,
                                     hasAny(c, RC::FreezePositionZ) ? 0 : 1));
        rb.setAngularFactor(btVector3(hasAny(c, RC::FreezeRotationX) ? 0 : 1,
                                      hasAny(c, RC::FreezeRotationY) ? 0 : 1,
                                      hasAny(c, RC::FreezeRotationZ) ? 0 : 1));
        physics_detail::configureCcd(rb, b.innerRadius, r.continuousCollision());
        if (previous != BodyKind::Dynamic) {  // a body that starts moving starts at rest
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        }
        const physics_detail::PendingMotion pending = Access::takePending(r);
        if (pending.hasVelocity) {
            rb.setLinearVelocity(toBt(pending.velocity) * rb.getLinearFactor());
            overrideVelocity(b);
        }
        if (pending.hasAngularVelocity)
            rb.setAngularVelocity(toBt(pending.angularVelocity) * rb.getAngularFactor());
        if (pending.force != Vec3(0)) rb.applyCentralForce(toBt(pending.force));
        if (pending.torque != Vec3(0)) rb.applyTorque(toBt(pending.torque));
        rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    } else {
        rb.setDamping(0, 0);
        rb.setLinearFactor(btVector3(1, 1, 1));
        rb.setAngularFactor(btVector3(1, 1, 1));
        physics_detail::configureCcd(rb, 0, false);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        if (b.kind == BodyKind::Kinematic) {
            rb.forceActivationState(ACTIVE_TAG);
            rb.activate(true);
        }
    }
    rb.updateInertiaTensor();
}

void PhysicsWorld::Impl::rekind(Body& b) {
    // The kinematic flag changed: same Bullet body and shape, new mass and flags. Re-inserting it
    // drops the broadphase pairs that the old kind ruled out or in (kinematic-static pairs).
    const BodyKind previous = b.kind;
    removeFromWorld(b, true);
    b.kind = b.rigidbody->isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
    // It starts from where its transform is, without a velocity from its last kinematic move.
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    applyKind(b, previous);
    addToWorld(b);
    applyGravitySetting(b);
    b.rekind = false;
}

void PhysicsWorld::Impl::refilter(Body& b) {
    // Bullet keeps broadphase pairs made under the old filter: re-inserting the body drops them
    // and finds the pairs the new layers allow.
    removeFromWorld(b, true);
    b.layerBits = 0;
    for (ColliderState* s : b.children) {
        s->layer = s->collider->gameObject().layer();
        s->shape->setUserIndex(s->layer);
        b.layerBits |= LayerMask::of(s->layer);
    }
    addToWorld(b);
    if (b.rb && b.kind != BodyKind::Static) b.rb->activate(true);
    b.refilter = false;
}

void PhysicsWorld::Impl::makeKinematic(Body& b) {
    // A static collider moved by code: from now on a kinematic body driven through its motion
    // state, so that Bullet derives its velocity and carries what rests on it. Its last
    // interpolation transform stays the old placement, from which that velocity is measured.
    removeFromWorld(b, true);
    b.kind = BodyKind::Kinematic;
    b.movedStatic = true;
    b.rb->setCollisionFlags((b.rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    addToWorld(b);
    b.rb->forceActivationState(ACTIVE_TAG);
}

namespace {

// Bullet's bounding-volume tree puts each new leaf next to the nearest one. Fed in scene order, a
// long chain of platforms (each body a little further along) grows it into a list, and every
// insertion walks all of it: a load of N bodies costs N^2. Taken in bit-reversed order (the
// middle, then the quarters, then the eighths...), the same bodies build a balanced tree.
std::vector<Body*> balancedOrder(const std::vector<Body*>& added) {
    std::size_t bits = 0;
    while ((std::size_t(1) << bits) < added.size()) ++bits;
    std::vector<Body*> out;
    out.reserve(added.size());
    for (std::size_t i = 0; i < (std::size_t(1) << bits); ++i) {
        std::size_t r = 0;
        for (std::size_t k = 0; k < bits; ++k)
            if (i & (std::size_t(1) << k)) r |= std::size_t(1) << (bits - 1 - k);
        if (r < added.size()) out.push_back(added[r]);
    }
    return out;
}

}  // namespace

void PhysicsWorld::Impl::rebuildBodies() {
    if (!anyRebuild && !matrixChanged) return;
    const bool all = matrixChanged;
    anyRebuild = matrixChanged = false;
    // A scene load adds its bodies in one batch; a batch this large goes into Bullet in balanced
    // order. Smaller ones keep scene order, so a level plays exactly as it always has.
    constexpr std::size_t bulkLoad = 512;
    std::size_t fresh = 0;
    for (const auto& b : bodies) fresh += b->rebuild && !b->object;
    std::vector<Body*> added;
    deferredAdds = fresh >= bulkLoad ? &added : nullptr;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Body& b = *bodies[i];
        if (b.rebuild) {
            build(b);
            continue;
        }
        if (b.rekind) rekind(b);
        if (b.refilter || all) refilter(b);
    }
    deferredAdds = nullptr;
    for (Body* b : balancedOrder(added)) addToWorld(*b);
}

}  // namespace engine
