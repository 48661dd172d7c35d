// Ray and overlap queries with a layer mask. Colliders are tested by their own object's layer,
// also inside compound bodies.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Body;
using physics_detail::BodyKind;
using physics_detail::toBt;
using physics_detail::toVec3;

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->rigidbody() : nullptr;
}

namespace {

// Rays longer than this are cut: Bullet's broadphase walks the whole segment.
constexpr float kMaxRayLength = 1e5f;

// Filters in two stages: objectPasses() cheaply rejects whole bodies, then colliderPasses() checks
// the part that was hit. With parts on layers 3 and 5, layerBits is 0x28; a mask for layer 5 lets
// the body through, and a hit on the layer 3 part is dropped afterwards.
struct QueryFilter {
    std::uint32_t mask;
    TriggerQuery triggers;

    bool objectPasses(const btCollisionObject* o) const {
        const auto* b = static_cast<const Body*>(o->getUserPointer());
        if (!b || !b->inWorld) return false;
        if (b->kind == BodyKind::Trigger && triggers == TriggerQuery::Ignore) return false;
        return (b->layerBits & mask) != 0;
    }

    // Returns the hit collider, or null if its own layer is outside the mask or it is no longer
    // live, which can happen while its body still exists.
    Collider* colliderPasses(const btCollisionObject* o, int childIndex) const {
        const auto* b = static_cast<const Body*>(o->getUserPointer());
        if (!b) return nullptr;
        Collider* c = physics_detail::colliderAt(*b, childIndex);
        if (!c || !(LayerMask::of(c->gameObject().layer()) & mask)) return nullptr;
        return physics_detail::isLive(c) ? c : nullptr;
    }
};

// Collects ray hits, either the nearest one or all of them. The hit point is left for castRay() to
// fill in, as the origin isn't known here.
class RayCallback : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(QueryFilter filter, bool all, float length)
        : _filter(filter), _all(all), _length(length) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return _filter.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child index in m_triangleIndex; a single shape has no
        // shape info, hence -1.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = _filter.colliderPasses(r.m_collisionObject, child);
        // Leaving the fraction unchanged lets the ray go on past a rejected part, so colliders
        // behind it are still found.
        if (!c) return m_closestHitFraction;
        const btVector3 n =
            normalInWorldSpace
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.collider = c;
        hit.normal = glm::normalize(toVec3(n));
        // The fraction runs from 0 to 1 along the cut ray: 0.25 of a 40 m ray is 10 m.
        hit.distance = r.m_hitFraction * _length;
        m_collisionObject = r.m_collisionObject;
        if (_all) {
            hits.push_back(hit);
            return m_closestHitFraction;  // keep looking along the whole ray
        }
        // Bullet reports only hits closer than m_closestHitFraction, so a later hit is nearer and
        // replaces the stored one.
        if (hits.empty())
            hits.push_back(hit);
        else
            hits.front() = hit;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    std::vector<RaycastHit> hits;

private:
    QueryFilter _filter;
    bool _all;
    float _length;
};

// Gathers the distinct colliders touching a probe object, which is passed as `self` so that it can
// be told apart from what it meets.
class OverlapCallback : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const btCollisionObject* self, QueryFilter filter)
        : _self(self), _filter(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != _self && _filter.objectPasses(o);
    }

    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // A positive distance is a gap between the shapes, not a touch.
        if (p.getDistance() > 0) return 0;
        // The probe may come as either object of the pair, so the other object and its child index
        // must be taken from the same side.
        const bool selfFirst = w0->getCollisionObject() == _self;
        const btCollisionObject* o =
            selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = _filter.colliderPasses(o, selfFirst ? index1 : index0);
        // One collider can yield several contact points but is listed once.
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }

    std::vector<Collider*> found;

private:
    const btCollisionObject* _self;
    QueryFilter _filter;
};

std::vector<RaycastHit> castRay(PhysicsWorld::Impl& impl, const Vec3& origin, const Vec3& direction,
                                float maxDistance, std::uint32_t mask, TriggerQuery triggers,
                                bool all) {
    const float len = glm::length(direction);
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (len <= 0 || !(maxDistance > 0)) return {};
    // Applies pending component changes and moved transforms first, so a query between steps sees
    // the current scene.
    impl.prepare();
    // Also makes an infinite maxDistance finite; otherwise infinity times a zero direction
    // component would give a NaN end point.
    const float length = std::min(maxDistance, kMaxRayLength);
    // Distances don't depend on the length of `direction`: (0, 0, 5) with maxDistance 10 still
    // ends 10 units away.
    const Vec3 dir = direction / len;
    RayCallback cb({mask, triggers}, all, length);
    impl.world->rayTest(toBt(origin), toBt(origin + dir * length), cb);
    for (RaycastHit& h : cb.hits) h.point = origin + dir * h.distance;
    // Bullet reports hits in the order it visits objects, not by distance.
    if (all)
        std::sort(cb.hits.begin(), cb.hits.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // A member of a local isn't moved implicitly on return, so without std::move the vector would
    // be copied.
    return std::move(cb.hits);
}

// Tests a temporary object that is never added to the world. The shape is only borrowed, so
// callers can keep it on their stack for the call.
std::vector<Collider*> overlap(PhysicsWorld::Impl& impl, btCollisionShape& shape,
                               const Vec3& center, const Quat& rotation, std::uint32_t mask,
                               TriggerQuery triggers) {
    impl.prepare();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(
        btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), toBt(center)));
    OverlapCallback cb(&probe, {mask, triggers});
    impl.world->contactTest(&probe, cb);
    return std::move(cb.found);
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                TriggerQuery triggers) {
    auto hits = castRay(*_impl, origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask,
                                                 TriggerQuery triggers) {
    return castRay(*_impl, origin, direction, maxDistance, layerMask, triggers, true);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius,
                                                   std::uint32_t layerMask, TriggerQuery triggers) {
    // Zero and negative radii become a tiny sphere, which acts almost as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    return overlap(*_impl, sphere, center, Quat(1, 0, 0, 0), layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& rotation, std::uint32_t layerMask,
                                                TriggerQuery triggers) {
    // Signs are dropped and flat boxes get a minimal thickness: (-1, 2, 0) becomes (1, 2, 0.0001).
    const Vec3 h = glm::max(glm::abs(halfExtents), Vec3(1e-4f));
    btBoxShape box(toBt(h));
    // Bullet subtracts the margin from the half extents to get the box's core, so a fixed 0.04
    // would turn a half extent of 0.01 negative. A fifth of the smallest one gives 0.002 there;
    // the 0.04 cap applies from 0.2 upwards.
    box.setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
    return overlap(*_impl, box, center, rotation, layerMask, triggers);
}

}  // namespace engine
