/*
 * Keeps a body's settings in the component and mirrors them into its Bullet body. Setters store
 * the value first, then touch Bullet only when liveDynamic returns a body; while none is there,
 * velocities, forces and torques are held in the pending fields. onEnable finds the world and
 * registers the component there, and disabling, destruction and a kinematic switch are reported to
 * that same world. Placement is read and written through the transform, not through Bullet.
 */
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Access;
using physics_detail::Body;
using physics_detail::BodyKind;
using physics_detail::toBt;
using physics_detail::toVec3;

namespace {

// The Bullet body when it is built and dynamic as the component says; null while a rebuild
// (a new body, a kinematic switch) is pending, when values wait in the component.
btRigidBody* liveDynamic(Body* b) {
    if (!b || b->rebuild || !b->rb || b->kind != BodyKind::Dynamic) return nullptr;
    return b->rb;
}

}  // namespace

Rigidbody::Rigidbody() = default;

// The world pointer is set in onEnable, so a component that was never enabled has nothing to take
// back.
Rigidbody::~Rigidbody() {
    if (_world) Access::impl(*_world).rigidbodyDestroyed(*this);
}

void Rigidbody::onEnable() {
    _world = &PhysicsWorld::instance();
    Access::impl(*_world).rigidbodyEnabled(*this);
}

void Rigidbody::onDisable() {
    if (_world) Access::impl(*_world).rigidbodyDisabled(*this);
}

void Rigidbody::setMass(float kg) {
    // The floor also keeps the division by _mass in addForce finite.
    _mass = std::max(kg, 1e-4f);
    if (btRigidBody* rb = liveDynamic(_body)) {
        // Inertia depends on mass and shape, so a new mass needs it worked out again: a
        // btSphereShape of radius 0.5 and mass 2 gets 0.4 * 2 * 0.25 = 0.2 about each axis.
        btVector3 inertia(0, 0, 0);
        rb->getCollisionShape()->calculateLocalInertia(_mass, inertia);
        rb->setMassProps(_mass, inertia);
        // setMassProps changes only the local inverse inertia; the world tensor has to be rebuilt
        // from it and the current rotation.
        rb->updateInertiaTensor();
        Access::impl(*_world).applyGravitySetting(*_body);  // Bullet keeps gravity as a force
    }
}

void Rigidbody::setKinematic(bool kinematic) {
    // Setting the same value again must not report a change of kind to the world.
    if (kinematic == _kinematic) return;
    _kinematic = kinematic;
    if (_world) Access::impl(*_world).rigidbodyKindChanged(*this);
}

void Rigidbody::setUseGravity(bool use) {
    _useGravity = use;
    // Not limited to liveDynamic: the body passed on may be kinematic or waiting for a rebuild.
    if (_body && _world) Access::impl(*_world).applyGravitySetting(*_body);
}

void Rigidbody::setDrag(float drag) {
    _drag = std::max(0.0f, drag);
    // Bullet sets both dampings in one call, so the unchanged one is passed again.
    if (btRigidBody* rb = liveDynamic(_body))
        rb->setDamping(physics_detail::dampingFor(_drag), physics_detail::dampingFor(_angularDrag));
}

void Rigidbody::setAngularDrag(float drag) {
    _angularDrag = std::max(0.0f, drag);
    if (btRigidBody* rb = liveDynamic(_body))
        rb->setDamping(physics_detail::dampingFor(_drag), physics_detail::dampingFor(_angularDrag));
}

void Rigidbody::setConstraints(RigidbodyConstraints constraints) {
    _constraints = constraints;
    btRigidBody* rb = liveDynamic(_body);
    if (!rb) return;
    using RC = RigidbodyConstraints;
    // A factor is 0 on a frozen axis and 1 on a free one: FreezePositionY alone gives (1, 0, 1).
    const btVector3 linear(hasAny(constraints, RC::FreezePositionX) ? 0 : 1,
                           hasAny(constraints, RC::FreezePositionY) ? 0 : 1,
                           hasAny(constraints, RC::FreezePositionZ) ? 0 : 1);
    const btVector3 angular(hasAny(constraints, RC::FreezeRotationX) ? 0 : 1,
                            hasAny(constraints, RC::FreezeRotationY) ? 0 : 1,
                            hasAny(constraints, RC::FreezeRotationZ) ? 0 : 1);
    rb->setLinearFactor(linear);
    rb->setAngularFactor(angular);
    // The factors act on later forces and impulses, not on motion the body already has, so that is
    // masked here: (3, -2, 0) with Y frozen becomes (3, 0, 0).
    rb->setLinearVelocity(rb->getLinearVelocity() * linear);
    rb->setAngularVelocity(rb->getAngularVelocity() * angular);
    // A sleeping body would otherwise not react to an axis that has just been freed, and could
    // hang in the air.
    rb->activate(true);
}

void Rigidbody::setContinuousCollision(bool on) {
    _continuous = on;
    if (btRigidBody* rb = liveDynamic(_body))
        physics_detail::configureCcd(*rb, _body->innerRadius, on);
}

Vec3 Rigidbody::velocity() const {
    // A pending value wins over Bullet's. Unlike liveDynamic this accepts any kind of built body,
    // so a kinematic body's velocity is read from Bullet too.
    if (_hasPendingVelocity || !_body || _body->rebuild || !_body->rb) return _pendingVelocity;
    return toVec3(_body->rb->getLinearVelocity());
}

void Rigidbody::setVelocity(const Vec3& velocity) {
    if (_kinematic) return;
    if (btRigidBody* rb = liveDynamic(_body)) {
        // setLinearVelocity does not apply the factor itself, so a frozen axis is zeroed here.
        rb->setLinearVelocity(toBt(velocity) * rb->getLinearFactor());
        rb->activate(true);
        // Tells the world that the velocity was replaced; the velocity changes made by addForce
        // are not reported this way.
        Access::impl(*_world).overrideVelocity(*_body);
        return;
    }
    _pendingVelocity = velocity;
    _hasPendingVelocity = true;
}

Vec3 Rigidbody::angularVelocity() const {
    if (_hasPendingAngularVelocity || !_body || _body->rebuild || !_body->rb)
        return _pendingAngularVelocity;
    return toVec3(_body->rb->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(const Vec3& velocity) {
    if (_kinematic) return;
    if (btRigidBody* rb = liveDynamic(_body)) {
        rb->setAngularVelocity(toBt(velocity) * rb->getAngularFactor());
        rb->activate(true);
        return;
    }
    _pendingAngularVelocity = velocity;
    _hasPendingAngularVelocity = true;
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (_kinematic) return;
    btRigidBody* rb = liveDynamic(_body);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // Bullet takes a force, so an acceleration is multiplied by the mass: 10 m/s² on 2 kg
            // is 20 N.
            const Vec3 f = mode == ForceMode::Force ? force : force * _mass;
            if (rb)
                rb->applyCentralForce(toBt(f));
            else
                _pendingForce += f;
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // An impulse becomes a change of velocity: 10 N s on 2 kg adds 5 m/s.
            const Vec3 dv = mode == ForceMode::Impulse ? force / _mass : force;
            if (rb) {
                rb->setLinearVelocity(rb->getLinearVelocity() + toBt(dv) * rb->getLinearFactor());
            } else {
                // Starting from velocity() lets calls add up before the body is built: two changes
                // of 5 give 10.
                _pendingVelocity = velocity() + dv;
                _hasPendingVelocity = true;
            }
            break;
        }
    }
    // applyCentralForce and setLinearVelocity do not wake a sleeping body.
    if (rb) rb->activate(true);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (_kinematic) return;
    btRigidBody* rb = liveDynamic(_body);
    if (!rb) {
        if (mode == ForceMode::Force) _pendingTorque += torque;
        return;  // impulses before the body exists have no inertia to act on
    }
    switch (mode) {
        case ForceMode::Force:
            rb->applyTorque(toBt(torque));
            break;
        case ForceMode::Acceleration: {
            // Torque is inertia times angular acceleration, and inverting Bullet's inverse tensor
            // gives that inertia in world space. A body that cannot turn about some axis has a
            // determinant of 0 and no inverse, so it gets no torque.
            const btMatrix3x3 inverse = rb->getInvInertiaTensorWorld();
            rb->applyTorque(inverse.determinant() != 0 ? inverse.inverse() * toBt(torque)
                                                       : btVector3(0, 0, 0));
            break;
        }
        case ForceMode::Impulse:
            rb->applyTorqueImpulse(toBt(torque));
            break;
        case ForceMode::VelocityChange:
            // Inertia plays no part in this mode; the factor keeps frozen axes still.
            rb->setAngularVelocity(rb->getAngularVelocity() +
                                   toBt(torque) * rb->getAngularFactor());
            break;
    }
    rb->activate(true);
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}
void Rigidbody::movePosition(const Vec3& position) {
    transform().setPosition(position);
}
void Rigidbody::moveRotation(const Quat& rotation) {
    transform().setRotation(rotation);
}

void Rigidbody::wakeUp() {
    if (_body && _body->rb && _body->kind != BodyKind::Static) _body->rb->activate(true);
}

void Rigidbody::sleep() {
    if (!_body || !_body->rb || _body->rebuild) return;
    btRigidBody* rb = _body->rb;
    // Velocities are cleared first, or the body would resume its old motion when woken.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet ignores this call for a body in the DISABLE_DEACTIVATION or DISABLE_SIMULATION state.
    rb->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::isSleeping() const {
    return _body && _body->rb && !_body->rebuild &&
           _body->rb->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
