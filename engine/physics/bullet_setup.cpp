// Shapes from collider descriptions, the tuning shared by every world, and the layer rules.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {
namespace {

constexpr float kMinExtent = 1e-4f;
// Bullet's default thresholds (0.8 m/s, 1 rad/s) would freeze the game's small bricks while they
// still roll towards the hole; these are closer to an energy threshold of 0.005 per kilogram.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.15f;
constexpr float kPi = std::numbers::pi_v<float>;

float minOf(const Vec3& v) {
    return std::min({v.x, v.y, v.z});
}
float maxOf(const Vec3& v) {
    return std::max({v.x, v.y, v.z});
}

// Box and cylinder margins lie inside the shape; they must stay below the smallest half extent.
float innerMargin(float smallestHalfExtent) {
    return std::min(0.04f, 0.2f * smallestHalfExtent);
}

btCollisionShape* makeCapsule(int axis, float radius, float cylinder) {
    switch (axis) {
        case 0:
            return new btCapsuleShapeX(radius, cylinder);
        case 2:
            return new btCapsuleShapeZ(radius, cylinder);
        default:
            return new btCapsuleShape(radius, cylinder);
    }
}

}  // namespace

btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 toVec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat toQuat(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
btTransform toBt(const Pose& pose) {
    return btTransform(toBt(pose.rotation), toBt(pose.position));
}

Pose bodyPose(const Body& b) {
    const Vec3 p = b.root->position();
    const Quat q = b.root->rotation();
    if (b.frameIdentity) return {p, q};
    return {p + q * b.framePos, q * b.frameRot};
}

Pose relativeToRoot(const Transform& root, const ColliderState& s) {
    // Exact for a collider on the root itself (the common case): its body frame is the root's.
    if (s.transform == &root) return {s.center * root.lossyScale(), Quat(1, 0, 0, 0)};
    const Quat rootInverse = glm::inverse(root.rotation());
    const Vec3 center = s.transform->transformPoint(s.center);
    return {rootInverse * (center - root.position()), rootInverse * s.transform->rotation()};
}

ColliderState::ColliderState(Collider& c) : collider(&c), transform(&c.transform()) {}
ColliderState::~ColliderState() {
    delete shape;
}

btCollisionShape* makeShape(const Collider::Shape& s, const Vec3& scaleIn, float* volume,
                            float* innerRadius) {
    const Vec3 scale = glm::abs(scaleIn);
    *volume = 0;
    *innerRadius = 0;
    switch (s.kind) {
        case Collider::Shape::Kind::Box: {
            const Vec3 h = glm::max(0.5f * s.size * scale, Vec3(kMinExtent));
            auto* box = new btBoxShape(btVector3(h.x, h.y, h.z));
            box->setMargin(innerMargin(minOf(h)));
            *volume = 8 * h.x * h.y * h.z;
            *innerRadius = minOf(h);
            return box;
        }
        case Collider::Shape::Kind::Sphere: {
            const float r = std::max(s.radius * maxOf(scale), kMinExtent);
            *volume = 4.0f / 3.0f * kPi * r * r * r;
            *innerRadius = r;
            return new btSphereShape(r);
        }
        case Collider::Shape::Kind::Capsule: {
            const int a = std::clamp(s.axis, 0, 2);
            const float side = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
            const float r = std::max(s.radius * side, kMinExtent);
            const float cylinder = std::max(0.0f, s.height * scale[a] - 2 * r);
            *volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
            *innerRadius = r;
            return makeCapsule(a, r, cylinder);
        }
        case Collider::Shape::Kind::Cylinder: {
            const float r = std::max(s.radius * std::max(scale.x, scale.z), kMinExtent);
            const float hh = std::max(0.5f * s.height * scale.y, kMinExtent);
            auto* cylinder = new btCylinderShape(btVector3(r, hh, r));
            cylinder->setMargin(innerMargin(std::min(r, hh)));
            *volume = kPi * r * r * 2 * hh;
            *innerRadius = std::min(r, hh);
            return cylinder;
        }
        case Collider::Shape::Kind::Convex: {
            if (!s.points || s.points->size() < 4) return nullptr;
            Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            auto* hull = new btConvexHullShape();
            for (const Vec3& p : *s.points) {
                const Vec3 q = p * scaleIn;
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
                hull->addPoint(btVector3(q.x, q.y, q.z), false);
            }
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->initializePolyhedralFeatures();  // face contacts: hulls rest flat, not rocking
            const Vec3 e = glm::max(0.5f * (hi - lo), Vec3(kMinExtent));
            // A hull's margin lies outside its points: keep it thin.
            hull->setMargin(std::min(0.01f, 0.1f * minOf(e)));
            *volume = 8 * e.x * e.y * e.z * 0.6f;  // a hull fills part of its box
            *innerRadius = 0.5f * minOf(e);
            return hull;
        }
    }
    return nullptr;
}

void configureWorld(btDiscreteDynamicsWorld& world) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Only awake bodies need their bounds recomputed; moved sleepers are woken first.
    world.setForceUpdateAllAabbs(false);
    world.getDispatchInfo().m_useContinuous = true;
}

void configureBody(btRigidBody& body, float friction, float bounciness) {
    body.setFriction(friction);
    body.setRestitution(bounciness);
    body.setSleepingThresholds(kSleepLinear, kSleepAngular);
}

void configureCcd(btRigidBody& body, float innerRadius, bool on) {
    if (on && innerRadius > 0) {
        // Sweep when a step moves the body further than it is thick; the swept sphere must fit
        // inside the shape or it would stop the body before its surface touches.
        body.setCcdMotionThreshold(innerRadius);
        body.setCcdSweptSphereRadius(0.9f * innerRadius);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
}

float dampingFor(float drag) {
    if (drag <= 0) return 0;
    // Bullet scales velocity by (1 - d)^dt per step; drag means a factor 1 / (1 + drag * dt).
    const float dt = Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : 0.02f;
    const float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

bool bodiesMeet(const Body& a, const Body& b, const LayerMatrix& matrix) {
    const bool ta = a.kind == BodyKind::Trigger;
    const bool tb = b.kind == BodyKind::Trigger;
    if (ta && tb) return false;
    if (ta || tb) {
        const Body& trigger = ta ? a : b;
        const Body& other = ta ? b : a;
        if (!trigger.attachedRigidbody && !other.rigidbody) return false;
        if (trigger.attachedRigidbody && trigger.attachedRigidbody == other.rigidbody) return false;
    } else if (a.kind != BodyKind::Dynamic && b.kind != BodyKind::Dynamic) {
        return false;
    }
    return matrix.anyCollide(a.layerBits, b.layerBits);
}

Collider* colliderAt(const Body& body, int index) {
    if (body.single) return body.single;
    if (body.compound) {
        if (index >= 0 && index < static_cast<int>(body.children.size()))
            return body.children[index]->collider;
        return nullptr;
    }
    return body.children.empty() ? nullptr : body.children.front()->collider;
}

bool isLive(const Collider* collider) {
    if (!collider || !collider->isActiveAndEnabled()) return false;
    for (const Transform* t = &collider->transform(); t; t = t->parent())
        if (t->gameObject().destroyPending()) return false;
    return true;
}

}  // namespace engine::physics_detail
