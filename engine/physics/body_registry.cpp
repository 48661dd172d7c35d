// From components to Bullet bodies: which body a collider belongs to, building and rebuilding
// bodies, and carrying code's changes of transforms into the simulation before each step.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Access;
using physics_detail::Body;
using physics_detail::BodyKind;
using physics_detail::ColliderState;

namespace physics_detail {
namespace {

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat quat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// A kinematic body that jumps further than this in one step was teleported: it arrives without
// the velocity that would fling whatever rests on it.
constexpr float kTeleportDistance = 2.0f;

bool nearlyEqual(const Vec3& a, const Vec3& b) {
    const Vec3 d = glm::abs(a - b);
    const float tolerance = 1e-4f * (1.0f + std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}));
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

bool nearlyEqual(const Quat& a, const Quat& b) { return std::fabs(glm::dot(a, b)) >= 1.0f - 1e-6f; }

struct Pose {
    Vec3 position;
    Quat rotation;
};

// The body frame (its centre of mass) from the root transform's world placement.
Pose bodyPose(const Body& b) {
    const Vec3 p = b.root->position();
    const Quat q = b.root->rotation();
    if (b.frameIdentity) return {p, q};
    return {p + q * b.framePos, q * b.frameRot};
}

btTransform toBt(const Pose& pose) { return btTransform(bt(pose.rotation), bt(pose.position)); }

// Where a collider's shape frame sits relative to the root transform, in world units. Exact for
// a collider on the root itself (the common case), whose body frame is then the root's own.
Pose relativeToRoot(const Transform& root, const ColliderState& s) {
    if (s.transform == &root) return {s.center * root.lossyScale(), Quat(1, 0, 0, 0)};
    const Quat rootInverse = glm::inverse(root.rotation());
    const Vec3 center = s.transform->transformPoint(s.center);
    return {rootInverse * (center - root.position()), rootInverse * s.transform->rotation()};
}

}  // namespace

/// Reads the root transform for kinematic bodies and writes it for dynamic ones. Bullet calls
/// setWorldTransform after every step for each awake dynamic body, and never for the others.
class BodyMotionState : public btMotionState {
public:
    explicit BodyMotionState(Body& body) : _body(body) {}

    void getWorldTransform(btTransform& t) const override { t = toBt(bodyPose(_body)); }

    void setWorldTransform(const btTransform& t) override {
        Quat q = quat(t.getRotation());
        Vec3 p = vec(t.getOrigin());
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

using physics_detail::bodyPose;
using physics_detail::bt;
using physics_detail::relativeToRoot;

Rigidbody* PhysicsWorld::Impl::findOwner(Collider& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
        if (Rigidbody* r = t->gameObject().getComponent<Rigidbody>(); r && r->isActiveAndEnabled())
            return r;
    return nullptr;
}

// ---- Calls from the components -------------------------------------------------------------

void PhysicsWorld::Impl::colliderEnabled(Collider& c) {
    if (!Access::state(c)) Access::state(c) = new ColliderState(c);
    queue(c);
}

void PhysicsWorld::Impl::colliderDisabled(Collider& c) { detach(c, Removal::Disable); }

void PhysicsWorld::Impl::colliderDestroyed(Collider& c) {
    ColliderState*& s = Access::state(c);
    if (!s) return;
    detach(c, Removal::Destroy);
    delete s;
    s = nullptr;
}

void PhysicsWorld::Impl::colliderShapeChanged(Collider& c) {
    ColliderState* s = Access::state(c);
    if (!s) return;
    s->shapeDirty = true;
    if (s->body) {
        s->body->rebuild = true;
        anyRebuild = true;
    }
}

void PhysicsWorld::Impl::colliderKindChanged(Collider& c) {
    if (Access::state(c) && c.isActiveAndEnabled()) queue(c);
}

void PhysicsWorld::Impl::colliderLayerChanged(Collider& c) {
    ColliderState* s = Access::state(c);
    if (!s || !s->body) return;
    s->body->refilter = true;
    anyRebuild = true;
}

void PhysicsWorld::Impl::colliderMaterialChanged(Collider& c) {
    ColliderState* s = Access::state(c);
    if (!s || !s->body || !s->body->rb) return;
    const auto& children = s->body->children;
    if (!children.empty() && children.front() == s)
        physics_detail::configureBody(*s->body->rb, c.friction(), c.bounciness());
}

void PhysicsWorld::Impl::rigidbodyEnabled(Rigidbody& r) { pendingRigidbodies.emplace_back(&r); }

void PhysicsWorld::Impl::rigidbodyDisabled(Rigidbody& r) {
    if (Body* b = Access::body(r)) destroyBody(*b, Removal::Disable);
    // Its colliders (and triggers under it) now belong to an ancestor's body or stand alone.
    for (Collider* c : r.gameObject().getComponentsInChildren<Collider>(true))
        if (Access::state(*c) && c->isActiveAndEnabled()) queue(*c);
}

void PhysicsWorld::Impl::rigidbodyDestroyed(Rigidbody& r) {
    if (Body* b = Access::body(r)) destroyBody(*b, Removal::Destroy);
}

void PhysicsWorld::Impl::rigidbodyKindChanged(Rigidbody& r) {
    if (Body* b = Access::body(r)) {
        b->rekind = true;
        anyRebuild = true;
    }
}

void PhysicsWorld::Impl::overrideVelocity(Body& b) {
    if (b.velocityOverride) return;
    b.velocityOverride = true;
    velocityOverrides.push_back(&b);
}

void PhysicsWorld::Impl::applyGravitySetting(Body& b) {
    if (!b.rb || b.kind != BodyKind::Dynamic || !b.rigidbody) return;
    if (b.rigidbody->useGravity()) {
        b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(bt(gravity));
    } else {
        b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(btVector3(0, 0, 0));
    }
}

// ---- Which body a collider belongs to ----------------------------------------------------

void PhysicsWorld::Impl::queue(Collider& c) {
    ColliderState* s = Access::state(c);
    if (!s || s->queued) return;
    s->queued = true;
    pendingColliders.emplace_back(&c);
}

Body& PhysicsWorld::Impl::createBody(BodyKind kind, Transform& root) {
    auto owned = std::make_unique<Body>();
    Body& b = *owned;
    b.kind = kind;
    b.root = &root;
    b.index = bodies.size();
    bodies.push_back(std::move(owned));
    anyRebuild = true;
    return b;
}

Body& PhysicsWorld::Impl::bodyFor(Rigidbody& r) {
    if (Body* b = Access::body(r)) return *b;
    Body& b = createBody(r.isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic, r.transform());
    b.rigidbody = &r;
    Access::body(r) = &b;
    return b;
}

void PhysicsWorld::Impl::resolvePending() {
    // In the order the components were enabled, so that Bullet receives bodies in scene order
    // (a Rigidbody's body is made when its first collider is placed).
    while (!pendingColliders.empty() || !pendingRigidbodies.empty()) {
        auto colliders = std::move(pendingColliders);
        pendingColliders.clear();
        for (auto& ref : colliders)
            if (Collider* c = ref.get()) resolve(*c);
        // A Rigidbody enabled over colliders that stood alone (or belonged to an ancestor's body)
        // takes them over; one without colliders still gets a body (it falls).
        auto rigidbodies = std::move(pendingRigidbodies);
        pendingRigidbodies.clear();
        for (auto& ref : rigidbodies) {
            Rigidbody* r = ref.get();
            if (!r || !r->isActiveAndEnabled()) continue;
            Body& b = bodyFor(*r);
            for (Collider* c : r->gameObject().getComponentsInChildren<Collider>())
                if (ColliderState* s = Access::state(*c); s && s->body != &b) queue(*c);  // triggers too
        }
    }
}

void PhysicsWorld::Impl::resolve(Collider& c) {
    ColliderState* s = Access::state(c);
    if (!s) return;
    s->queued = false;
    if (!c.isActiveAndEnabled()) {
        detach(c, Removal::Disable);
        return;
    }
    Rigidbody* owner = findOwner(c);
    Body* current = s->body;
    if (c.isTrigger()) {
        if (current && current->kind == BodyKind::Trigger && current->single == &c) {
            if (current->attachedRigidbody != owner) {
                current->attachedRigidbody = owner;
                current->refilter = true;
                anyRebuild = true;
            }
            return;
        }
        detach(c, Removal::Disable);
        Body& b = createBody(BodyKind::Trigger, c.transform());
        b.single = &c;
        b.attachedRigidbody = owner;
        b.parts.push_back(s);
        s->body = &b;
    } else if (owner) {
        Body& ownerBody = bodyFor(*owner);
        if (current == &ownerBody) return;
        detach(c, Removal::Disable);
        ownerBody.parts.push_back(s);
        s->body = &ownerBody;
        ownerBody.rebuild = true;
        anyRebuild = true;
    } else {
        if (current && current->single == &c && current->kind != BodyKind::Trigger) return;
        detach(c, Removal::Disable);
        Body& b = createBody(BodyKind::Static, c.transform());
        b.single = &c;
        b.parts.push_back(s);
        s->body = &b;
    }
}

void PhysicsWorld::Impl::detach(Collider& c, Removal how) {
    ColliderState* s = Access::state(c);
    if (!s || !s->body) return;
    Body* b = s->body;
    if (b->single == &c) {
        destroyBody(*b, how);
        return;
    }
    // Bullet still points at this collider's shape: take the body out until it is rebuilt.
    releaseShape(*b, how == Removal::Disable);
    std::erase(b->parts, s);
    s->body = nullptr;
    b->rebuild = true;
    anyRebuild = true;
}

void PhysicsWorld::Impl::destroyBody(Body& b, Removal how) {
    removeFromWorld(b, how == Removal::Disable);
    for (ColliderState* s : b.parts) {
        s->body = nullptr;
        if (how == Removal::Disable && s->collider != b.single) queue(*s->collider);
    }
    if (b.rigidbody) Access::body(*b.rigidbody) = nullptr;
    if (b.velocityOverride) std::erase(velocityOverrides, &b);
    const std::size_t i = b.index;
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();  // deletes b
}

// ---- Bullet world membership -------------------------------------------------------------

void PhysicsWorld::Impl::wakeTouching(Body& b) {
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* other = m->getBody0() == b.object   ? m->getBody1()
                                         : m->getBody1() == b.object ? m->getBody0()
                                                                     : nullptr;
        if (other && !other->isStaticOrKinematicObject())
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PhysicsWorld::Impl::removeFromWorld(Body& b, bool wake) {
    if (!b.inWorld) return;
    // Whatever rested on the body would otherwise sleep on in mid-air.
    if (wake) wakeTouching(b);
    if (b.rb)
        world->removeRigidBody(b.rb);
    else
        world->removeCollisionObject(b.object);
    b.inWorld = false;
}

void PhysicsWorld::Impl::addToWorld(Body& b) {
    if (b.inWorld || !b.object) return;
    // Every proxy passes the group/mask test; the LayerFilter decides (also for CCD sweeps).
    constexpr int all = btBroadphaseProxy::AllFilter;
    if (b.rb)
        world->addRigidBody(b.rb, all, all);
    else
        world->addCollisionObject(b.object, all, all);
    b.inWorld = true;
}

void PhysicsWorld::Impl::releaseShape(Body& b, bool wake) {
    removeFromWorld(b, wake);
    if (b.object) b.object->setCollisionShape(emptyShape);
    delete b.compound;
    b.compound = nullptr;
    b.children.clear();
}

// ---- Building ----------------------------------------------------------------------------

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
            b.compound->addChildShape(btTransform(bt(s->rootRot), bt(s->rootPos - com)), s->shape);
        shape = b.compound;
        b.framePos = com;
    }
    b.frameIdentity = b.framePos == Vec3(0) && b.frameRot == Quat(1, 0, 0, 0);
    b.rootParent = root.parent();
    b.writtenVersion = root.version();
    const btTransform placement = physics_detail::toBt(bodyPose(b));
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
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);

    if (dynamic) {
        Rigidbody& r = *b.rigidbody;
        rb.setDamping(physics_detail::dampingFor(r.drag()), physics_detail::dampingFor(r.angularDrag()));
        const auto c = r.constraints();
        using RC = RigidbodyConstraints;
        rb.setLinearFactor(btVector3(hasAny(c, RC::FreezePositionX) ? 0 : 1, hasAny(c, RC::FreezePositionY) ? 0 : 1,
                                     hasAny(c, RC::FreezePositionZ) ? 0 : 1));
        rb.setAngularFactor(btVector3(hasAny(c, RC::FreezeRotationX) ? 0 : 1, hasAny(c, RC::FreezeRotationY) ? 0 : 1,
                                      hasAny(c, RC::FreezeRotationZ) ? 0 : 1));
        physics_detail::configureCcd(rb, b.innerRadius, r.continuousCollision());
        if (previous != BodyKind::Dynamic) {  // a body that starts moving starts at rest
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        }
        const physics_detail::PendingMotion pending = Access::takePending(r);
        if (pending.hasVelocity) {
            rb.setLinearVelocity(bt(pending.velocity) * rb.getLinearFactor());
            overrideVelocity(b);
        }
        if (pending.hasAngularVelocity) rb.setAngularVelocity(bt(pending.angularVelocity) * rb.getAngularFactor());
        if (pending.force != Vec3(0)) rb.applyCentralForce(bt(pending.force));
        if (pending.torque != Vec3(0)) rb.applyTorque(bt(pending.torque));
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

void PhysicsWorld::Impl::rebuildBodies() {
    if (!anyRebuild && !matrixChanged) return;
    const bool all = matrixChanged;
    anyRebuild = matrixChanged = false;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Body& b = *bodies[i];
        if (b.rebuild) {
            build(b);
            continue;
        }
        if (b.rekind) rekind(b);
        if (b.refilter || all) refilter(b);
    }
}

// ---- Transforms moved by code ----------------------------------------------------------

void PhysicsWorld::Impl::syncBodies() {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Body& b = *bodies[i];
        if (b.rebuild || !b.object) continue;
        if (b.rekind) rekind(b);  // first: a move in the same frame follows the new kind
        const std::uint64_t version = b.root->version();
        const bool rootMoved = version != b.writtenVersion;
        if (!rootMoved && b.parts.size() == 1 && b.parts.front()->transform == b.root) continue;

        // Re-parented: maybe under a Rigidbody now. Resolved again right after this pass.
        if (rootMoved && b.single && b.root->parent() != b.rootParent) {
            b.rootParent = b.root->parent();
            queue(*b.single);
        }
        // A changed scale, or a part moved relative to its body, needs a new shape.
        bool reshape = false;
        for (ColliderState* s : b.parts) {
            const std::uint64_t v = s->transform->version();
            if (v == s->seenVersion) continue;
            s->seenVersion = v;
            if (s->transform->lossyScale() != s->shapeScale) {
                reshape = true;
                break;
            }
            if (s->transform == b.root) continue;  // fixed relative to the root but for scale
            const auto pose = relativeToRoot(*b.root, *s);
            if (!physics_detail::nearlyEqual(pose.position, s->rootPos) ||
                !physics_detail::nearlyEqual(pose.rotation, s->rootRot)) {
                reshape = true;
                break;
            }
        }
        if (reshape) {
            b.rebuild = true;
            anyRebuild = true;
            continue;
        }
        if (!rootMoved) continue;
        b.writtenVersion = version;
        const btTransform placement = physics_detail::toBt(bodyPose(b));
        switch (b.kind) {
            case BodyKind::Static:
                makeKinematic(b);
                [[fallthrough]];
            case BodyKind::Kinematic: {
                // Bullet reads the placement through the motion state at the step and derives
                // the velocity from the last one; set here too for queries before the step.
                const btVector3 jump = placement.getOrigin() - b.rb->getInterpolationWorldTransform().getOrigin();
                b.rb->setWorldTransform(placement);
                if (jump.length() > physics_detail::kTeleportDistance)
                    b.rb->setInterpolationWorldTransform(placement);
                b.rb->activate(true);
                world->updateSingleAabb(b.rb);
                break;
            }
            case BodyKind::Dynamic:
                b.rb->setCenterOfMassTransform(placement);  // teleported by code
                b.rb->activate(true);
                world->updateSingleAabb(b.rb);
                break;
            case BodyKind::Trigger:
                b.object->setWorldTransform(placement);
                world->updateSingleAabb(b.object);
                break;
        }
    }
}

void PhysicsWorld::Impl::prepare() {
    resolvePending();
    syncBodies();
    resolvePending();  // colliders re-parented since the last step
    rebuildBodies();
}

}  // namespace engine
