#pragma once
/// A bare Bullet world set up exactly as PhysicsWorld sets up its own (broadphase, solver, tuning,
/// shapes, body settings), with no components, transforms or triggers around it. Benchmarks step
/// the same boxes in both to measure what the engine's wrapper costs. Not for game code.
#include <memory>

#include "engine/core/math.h"

namespace engine {

class BulletReferenceWorld {
public:
    BulletReferenceWorld();
    ~BulletReferenceWorld();
    BulletReferenceWorld(const BulletReferenceWorld&) = delete;
    BulletReferenceWorld& operator=(const BulletReferenceWorld&) = delete;

    /// A box of full `size`: static with mass 0, else dynamic, or kinematic if asked (resting
    /// where it is put). Friction, drag and sleeping as a Rigidbody's defaults.
    void addBox(const Vec3& size, const Vec3& position, const Quat& rotation, float mass,
                bool kinematic = false);
    void step(float dt);
    int bodyCount() const;
    int awakeBodyCount() const;
    Vec3 position(int body) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
