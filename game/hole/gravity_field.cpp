#include "game/hole/gravity_field.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers.h"
#include "game/core/game_config.h"
#include "game/themes/rotate.h"

namespace {

engine::Rigidbody* bodyOf(engine::Collider& collider) {
    engine::GameObject& object = collider.gameObject();
    engine::Rigidbody* body = collider.rigidbody();
    if (!body)
        engine::Log::warning(
            fmt::format("gravity field: '{}' on layer {} has no rigid body and is not pulled",
                        object.name, object.layer()));
    return body;
}

}  // namespace

void Velmora_GravityField::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    const int layer = object.layer();
    // Normal mode frees only Kill objects here: a Save object waits for the gravity detector,
    // so that brushing the rim with one does not lose the level.
    const bool frees = bonusMode() ? isKillLayer(layer) || isSaveLayer(layer) : isKillLayer(layer);
    if (!frees) return;
    engine::Rigidbody* body = bodyOf(other);
    if (!body) return;
    body->setKinematic(false);
    body->setConstraints(engine::RigidbodyConstraints::None);
    if (bonusMode()) {
        // A bonus object spins and floats; in the field it must only fall.
        if (auto* spin = body->gameObject().getComponent<Velmora_Rotate>()) scene().destroy(spin);
        if (auto* push = body->gameObject().getComponent<engine::ConstantForce>())
            scene().destroy(push);
    }
}

void Velmora_GravityField::fixedUpdate() {
    const engine::Vec3 now = transform().position();
    if (_placed) _velocity = (now - _lastPosition) / engine::Time::fixedDeltaTime();
    _velocity.y = 0;
    _lastPosition = now;
    _placed = true;
}

void Velmora_GravityField::onTriggerStay(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    const int layer = object.layer();
    float multiplier = 0;
    if (isKillLayer(layer))
        multiplier = 1;
    else if (isSaveLayer(layer))
        multiplier = bonusMode() ? BonusSaveMultiplier : SaveMultiplier;
    else
        return;
    // Missing bodies were reported on entry; every step would flood the log.
    if (engine::Rigidbody* body = other.rigidbody()) calculateVelocity(*body, multiplier);
}

void Velmora_GravityField::calculateVelocity(engine::Rigidbody& rigidbody, float multiplier) const {
    const engine::Vec3 body = rigidbody.position();
    const engine::Vec3 centre = transform().position();
    const engine::Vec3 d(body.x - centre.x, 0, body.z - centre.z);
    const float a = 1 + body.y / 0.3f;
    const float t = std::clamp(glm::dot(d, d) / 0.03f, 0.0f, 1.0f);
    engine::Vec3 velocity = 0.4f * ((1 - t) * engine::Vec3(0, -5, 0) + t * (-multiplier * a * d));
    const int layer = rigidbody.gameObject().layer();
    const float distance = glm::length(d);
    if (openingRadius > 0 && distance > RimPullReach * openingRadius &&
        layer == int(Velmora_Layers::KillFallen)) {
        // Released and on the rim or just over the edge: the pull alone (a few cm/s there) lets
        // it ride round with the moving hole or hang on the edge. Draw it in briskly, moving
        // with the hole, until it is well over the opening and drops clear of the rim.
        const engine::Vec3 inward = -d / distance;
        const float speed =
            std::max(glm::length(engine::Vec3(velocity.x, 0, velocity.z)), RimPullSpeed);
        velocity.x = inward.x * speed + _velocity.x;
        velocity.z = inward.z * speed + _velocity.z;
    }
    if (distance < openingRadius) {
        // The set velocity stands in for gravity in this step; over the opening the object
        // must not be held up by it.
        const float falling =
            rigidbody.velocity().y +
            engine::PhysicsWorld::instance().gravity().y * engine::Time::fixedDeltaTime();
        velocity.y = std::min(velocity.y, falling);
    }
    rigidbody.setVelocity(velocity);
}
