#pragma once
/// The physics world of an engine (Bullet underneath): rigid bodies and colliders register with it
/// by themselves; it steps at the fixed rate (Time::fixedDeltaTime, 0.02 s), writes dynamic
/// bodies' transforms, and at the end of each step delivers trigger callbacks (so they come
/// before `update`). Gravity defaults to (0, -9.81, 0). The 32 × 32 layer matrix (everything
/// collides with everything at first) decides which layers collide and which triggers see which;
/// a change takes effect at the next step. One per Engine, reached by `PhysicsWorld::instance()`;
/// it outlives the scene. Main thread only.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

namespace physics_detail {
struct Access;
}

class PhysicsWorld : public FixedStepSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current engine's world, created on first use.
    static PhysicsWorld& instance();

    Vec3 gravity() const;
    void setGravity(const Vec3& gravity);

    /// Whether layers a and b (0..31) collide; symmetric. Triggers see the layers their own layer
    /// collides with.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    /// The layers that `layer` collides with, as a LayerMask.
    std::uint32_t layerCollisionMask(int layer) const;
    /// Every layer collides with every layer again.
    void resetLayerCollisions();

    static constexpr float infinity = std::numeric_limits<float>::infinity();

    /// The nearest collider hit by the ray (direction need not be unit length), on a layer of
    /// `layerMask`.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = infinity,
                                      std::uint32_t layerMask = LayerMask::all,
                                      TriggerQuery triggers = TriggerQuery::Collide);
    /// Every collider hit by the ray, nearest first.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = infinity,
                                       std::uint32_t layerMask = LayerMask::all,
                                       TriggerQuery triggers = TriggerQuery::Collide);
    /// Colliders whose shapes overlap the sphere / the box (half extents, rotation), each once.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius,
                                         std::uint32_t layerMask = LayerMask::all,
                                         TriggerQuery triggers = TriggerQuery::Collide);
    std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& rotation = Quat(1, 0, 0, 0),
                                      std::uint32_t layerMask = LayerMask::all,
                                      TriggerQuery triggers = TriggerQuery::Collide);

    /// One simulation step of dt seconds (the engine calls it every fixed step).
    void fixedStep(float dt) override;
    /// Brings the simulation up to date with components and transforms changed since the last
    /// step (queries do this by themselves).
    void syncTransforms();

    /// Facts for tests, tools and benchmarks.
    std::uint64_t stepCount() const;
    int bodyCount() const;
    int awakeBodyCount() const;

    struct Impl;

private:
    friend struct physics_detail::Access;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
