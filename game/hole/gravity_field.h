#pragma once
/// A trigger volume around the hole that frees objects and steers them towards its own world
/// position and down. Kill objects (layers 9, 12) are freed on entry; Save objects (10, 13)
/// only in bonus mode, otherwise the gravity detector frees them. Every physics step an object
/// stays inside, its velocity is replaced by the pull of calculateVelocity.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Rigidbody;
}

class Velmora_GravityField : public engine::Component {
public:
    /// The pull multiplier of a Save object in bonus and in normal mode; Kill objects use 1.
    static constexpr float BonusSaveMultiplier = 3.4f;
    static constexpr float SaveMultiplier = 0.4f;

    /// Set in the scene: the radius of the opening under the field's centre (0: none). The pull
    /// replaces the velocity, gravity included; over the opening an object keeps falling at
    /// least as fast as gravity makes it, so that what stands over the hole tips in at once and
    /// nothing hovers in the shaft.
    float openingRadius = 0;
    /// How fast a released Kill object on the rim is drawn in, relative to the moving hole
    /// (metres per second); only with an opening.
    static constexpr float RimPullSpeed = 1.0f;
    /// ... until its centre is within this share of the opening's radius.
    static constexpr float RimPullReach = 0.5f;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;

    /// Replaces the body's velocity (for this step) by the pull towards the field's centre:
    /// horizontal towards the centre, growing with the object's world height, fading into a
    /// straight drop of up to 2 units per second within about 0.17 of the centre. No effect on
    /// a kinematic body.
    void calculateVelocity(engine::Rigidbody& rigidbody, float multiplier) const;

protected:
    void fixedUpdate() override;

private:
    engine::Vec3 _lastPosition{0}, _velocity{0};  // the field's own horizontal velocity
    bool _placed = false;
};
