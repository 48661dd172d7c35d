// From components to bodies: which body a collider belongs to, what happens when components
// come and go, and the bodies' membership of the Bullet world.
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

// The search starts at the collider's own object and climbs, so the nearest active Rigidbody wins.
// A disabled one is passed over, and its colliders may then join a body higher up.
Rigidbody* PhysicsWorld::Impl::findOwner(Collider& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
        if (Rigidbody* r = t->gameObject().getComponent<Rigidbody>(); r && r->isActiveAndEnabled())
            return r;
    return nullptr;
}

// ---- Calls from the components -------------------------------------------------------------

void PhysicsWorld::Impl::colliderEnabled(Collider& c) {
    // The state is made at the first enable and survives later disables, until colliderDestroyed
    // frees it. Placing the collider in a body waits for resolvePending.
    if (!Access::state(c)) Access::state(c) = new ColliderState(c);
    queue(c);
}

void PhysicsWorld::Impl::colliderDisabled(Collider& c) {
    detach(c, Removal::Disable);
}

void PhysicsWorld::Impl::colliderDestroyed(Collider& c) {
    ColliderState*& s = Access::state(c);
    if (!s) return;
    // Detaching comes first because the body's parts list still points at this state.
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
    // A body takes its friction and bounciness from its first child, as build does, so a change on
    // another collider has no effect on it.
    const auto& children = s->body->children;
    if (!children.empty() && children.front() == s)
        physics_detail::configureBody(*s->body->rb, c.friction(), c.bounciness());
}

void PhysicsWorld::Impl::rigidbodyEnabled(Rigidbody& r) {
    pendingRigidbodies.emplace_back(&r);
}

void PhysicsWorld::Impl::rigidbodyDisabled(Rigidbody& r) {
    // destroyBody already queues the body's own parts; the loop below also reaches triggers, which
    // have bodies of their own, and the queued flag drops repeats.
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
        b.rb->setGravity(toBt(gravity));
    } else {
        // Without this flag, Bullet would put the world's gravity back when the body is added to
        // the world, which for deferred adds happens after this call.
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
        // Work moves to a local list, so colliders queued meanwhile, such as those requeued below
        // for a newly enabled Rigidbody, land in the emptied member list and are handled by the
        // next pass of the outer loop.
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
            // Colliders under a nested Rigidbody are queued as well, but resolve finds their
            // nearer owner and leaves them alone if they are already in its body.
            for (Collider* c : r->gameObject().getComponentsInChildren<Collider>())
                if (ColliderState* s = Access::state(*c); s && s->body != &b)
                    queue(*c);  // triggers too
        }
    }
}

// Chooses one of three homes: a trigger gets a body to itself, a solid collider joins its owner's
// body, and one without an owner stands alone. Each branch first returns if the collider is
// already in the right place, which avoids needless rebuilds. For example, a box whose parent
// holds the only enabled Rigidbody above it joins that body, and gets a static one of its own once
// that Rigidbody is disabled.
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
            // A new owner changes the attached Rigidbody but not the shape, so refiltering is
            // enough; it re-inserts the body and drops pairs found under the old owner.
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
        // This may destroy the collider's former body, but ownerBody stays valid: bodies are held
        // by pointer, and destroyBody moves only the pointers.
        detach(c, Removal::Disable);
        ownerBody.parts.push_back(s);
        s->body = &ownerBody;
        ownerBody.rebuild = true;
        anyRebuild = true;
    } else {
        // The test rules out Trigger instead of asking for Static, because makeKinematic can turn
        // a lone collider's body kinematic, and such a body must be kept.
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
    // Bullet must let go of the object before pop_back deletes the body, whose destructor frees
    // that object.
    removeFromWorld(b, how == Removal::Disable);
    for (ColliderState* s : b.parts) {
        s->body = nullptr;
        // The single collider is left out because it is the one being detached, and its caller
        // decides where it goes next.
        if (how == Removal::Disable && s->collider != b.single) queue(*s->collider);
    }
    if (b.rigidbody) Access::body(*b.rigidbody) = nullptr;
    if (b.velocityOverride) std::erase(velocityOverrides, &b);
    const std::size_t i = b.index;
    // Removal swaps with the last body: of five, destroying index 1 moves the body at index 4 into
    // slot 1 and updates its index. The order of bodies can therefore change.
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();  // deletes b
}

// ---- Bullet world membership -------------------------------------------------------------

void PhysicsWorld::Impl::wakeTouching(Body& b) {
    // This must run before the body leaves the world, because removing it also discards the
    // manifolds that name what it touched.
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
    if (deferredAdds) {
        // inWorld stays false here; rebuildBodies clears deferredAdds and calls again to do the
        // real insertion.
        deferredAdds->push_back(&b);
        return;
    }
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
    // The object is given the empty shape before the compound is deleted, so it is not left
    // pointing at freed memory. The colliders' own shapes are kept for the next build.
    if (b.object) b.object->setCollisionShape(emptyShape);
    delete b.compound;
    b.compound = nullptr;
    b.children.clear();
}

// Rebuilding comes last, after both passes have settled which body each collider belongs to, so a
// body whose parts changed several times is built once.
void PhysicsWorld::Impl::prepare() {
    resolvePending();
    syncBodies();
    resolvePending();  // colliders re-parented since the last step
    rebuildBodies();
}

}  // namespace engine
