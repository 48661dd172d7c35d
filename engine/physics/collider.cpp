/*
 * Passes collider changes on to the physics world and answers two queries: the owning body and the
 * world-space box. Enabling looks up the world and keeps the pointer; until then setters only
 * store their value, afterwards they also notify it, through separate calls for shape, kind,
 * material and layer. The box is computed from the description and the transform alone, so it
 * needs no Bullet body.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Access;

// Once a world is known, it takes care of the state; a collider that was never enabled deletes its
// own.
Collider::~Collider() {
    if (_world)
        Access::impl(*_world).colliderDestroyed(*this);
    else
        delete _state;
}

void Collider::onEnable() {
    _world = &PhysicsWorld::instance();
    Access::impl(*_world).colliderEnabled(*this);
}

void Collider::onDisable() {
    if (_world) Access::impl(*_world).colliderDisabled(*this);
}

void Collider::onLayerChanged() {
    if (_world) Access::impl(*_world).colliderLayerChanged(*this);
}

void Collider::shapeChanged() {
    if (_world) Access::impl(*_world).colliderShapeChanged(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == _trigger) return;
    _trigger = trigger;
    if (_world) Access::impl(*_world).colliderKindChanged(*this);
}

void Collider::setFriction(float friction) {
    _friction = std::max(0.0f, friction);
    if (_world) Access::impl(*_world).colliderMaterialChanged(*this);
}

void Collider::setBounciness(float bounciness) {
    _bounciness = std::clamp(bounciness, 0.0f, 1.0f);
    if (_world) Access::impl(*_world).colliderMaterialChanged(*this);
}

Rigidbody* Collider::rigidbody() const {
    // The built body answers only while it is current: a queued collider may be changing owner,
    // and a trigger is not part of its owner's body, so both search through findOwner.
    if (_state && _state->body && !_state->queued && !_trigger) return _state->body->rigidbody;
    return PhysicsWorld::Impl::findOwner(const_cast<Collider&>(*this));
}

Bounds Collider::bounds() const {
    const Shape s = shape();
    const Transform& t = transform();
    const Vec3 scale = glm::abs(t.lossyScale());
    Vec3 center = s.center;  // local units
    Vec3 half(0);            // world units, in the object's rotated frame
    switch (s.kind) {
        case Shape::Kind::Box:
            half = 0.5f * s.size * scale;
            break;
        case Shape::Kind::Sphere:
            half = Vec3(s.radius * std::max({scale.x, scale.y, scale.z}));
            break;
        case Shape::Kind::Capsule: {
            const int a = std::clamp(s.axis, 0, 2);
            const float r = s.radius * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
            half = Vec3(r);
            // Never shorter than the two caps: radius 0.5, height 2 along Y and scale (1, 1, 3)
            // give r = 1.5, so this is 1.5, not 1.
            half[a] = std::max(0.5f * s.height * scale[a], r);
            break;
        }
        case Shape::Kind::Cylinder: {
            const float r = s.radius * std::max(scale.x, scale.z);
            half = Vec3(r, 0.5f * s.height * scale.y, r);
            break;
        }
        case Shape::Kind::Convex: {
            if (!s.points || s.points->empty()) return {t.position(), Vec3(0)};
            Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (const Vec3& p : *s.points) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            center = 0.5f * (lo + hi);
            half = 0.5f * (hi - lo) * scale;
            break;
        }
    }
    const glm::mat3 r = glm::mat3_cast(t.rotation());
    // Absolute rotation entries give the tightest axis-aligned box around the turned one: half (1,
    // 2, 1) turned 90 degrees about Z becomes (2, 1, 1).
    const glm::mat3 absR(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    return {t.transformPoint(center), absR * half};
}

}  // namespace engine
