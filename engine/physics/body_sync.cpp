// Code moves transforms; before each step (and each query) the moves reach Bullet: teleports of
// dynamic bodies, travel of kinematic ones (through their motion state, so that Bullet derives a
// velocity and carries what rests on them), first moves of static colliders (which become
// kinematic), and new shapes when a scale or a part's placement changed.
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

namespace {

// A kinematic body that jumps further than this in one step was teleported: it arrives without
// the velocity that would fling whatever rests on it.
constexpr float kTeleportDistance = 2.0f;

bool nearlyEqual(const Vec3& a, const Vec3& b) {
    const Vec3 d = glm::abs(a - b);
    const float tolerance =
        1e-4f * (1.0f + std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}));
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

bool nearlyEqual(const Quat& a, const Quat& b) {
    return std::fabs(glm::dot(a, b)) >= 1.0f - 1e-6f;
}

}  // namespace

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
            if (!nearlyEqual(pose.position, s->rootPos) ||
                !nearlyEqual(pose.rotation, s->rootRot)) {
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
        const btTransform placement = toBt(bodyPose(b));
        switch (b.kind) {
            case BodyKind::Static:
                makeKinematic(b);
                [[fallthrough]];
            case BodyKind::Kinematic: {
                // Bullet reads the placement through the motion state at the step and derives
                // the velocity from the last one; set here too for queries before the step.
                const btVector3 jump =
                    placement.getOrigin() - b.rb->getInterpolationWorldTransform().getOrigin();
                b.rb->setWorldTransform(placement);
                if (jump.length() > kTeleportDistance)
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

}  // namespace engine
