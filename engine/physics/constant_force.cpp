/*
 * Adds the world-space vectors to the relative ones rotated by the object's orientation, skipping
 * kinematic bodies.
 */
#include "engine/physics/constant_force.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void ConstantForce::fixedUpdate() {
    Rigidbody* body = getComponent<Rigidbody>();
    if (!body || body->isKinematic()) return;
    const Quat r = transform().rotation();
    const Vec3 f = force + r * relativeForce;
    const Vec3 t = torque + r * relativeTorque;
    // Opposing world and relative parts can cancel out; no call is made then.
    if (f != Vec3(0)) body->addForce(f);
    if (t != Vec3(0)) body->addTorque(t);
}

}  // namespace engine
