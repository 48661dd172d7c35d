/*
 * Steps plain boxes in a Bullet world of its own, set up through the engine's shared helpers for
 * world, shape, damping and sweep settings. addBox builds and configures a body, then registers it
 * and keeps ownership; the order of these calls gives the index that position takes. After step,
 * counts and positions are read straight from the Bullet bodies.
 */
#include "engine/physics/bullet_reference_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

#include "engine/physics/physics_internal.h"

namespace engine {

// Members are destroyed in reverse order: bodies before the shapes they point to, and the world
// before the solver, broadphase and dispatcher it uses.
struct BulletReferenceWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    Impl() { physics_detail::configureWorld(world); }
    ~Impl() {
        // The world outlives the bodies and its destructor visits those still registered, so they
        // must leave first.
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

BulletReferenceWorld::BulletReferenceWorld() : _impl(std::make_unique<Impl>()) {}
BulletReferenceWorld::~BulletReferenceWorld() = default;

void BulletReferenceWorld::addBox(const Vec3& size, const Vec3& position, const Quat& rotation,
                                  float mass, bool kinematic) {
    Collider::Shape desc;
    desc.kind = Collider::Shape::Kind::Box;
    desc.size = size;
    float volume = 0, inner = 0;
    btCollisionShape* shape = physics_detail::makeShape(desc, Vec3(1), &volume, &inner);
    _impl->shapes.emplace_back(shape);
    const bool dynamic = mass > 0 && !kinematic;
    btVector3 inertia(0, 0, 0);
    if (dynamic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0, nullptr, shape, inertia);
    info.m_startWorldTransform =
        btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                    btVector3(position.x, position.y, position.z));
    auto body = std::make_unique<btRigidBody>(info);
    physics_detail::configureBody(*body, 0.6f, 0);
    if (dynamic) {
        body->setDamping(physics_detail::dampingFor(0), physics_detail::dampingFor(0.05f));
        physics_detail::configureCcd(*body, inner, true);
        body->forceActivationState(ACTIVE_TAG);
    } else if (kinematic) {
        // Zero mass made the body static. The flags are swapped before addRigidBody, which puts
        // static bodies to sleep and keeps them off its non-static list.
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(ACTIVE_TAG);
    }
    _impl->world.addRigidBody(body.get());
    _impl->bodies.push_back(std::move(body));
}

void BulletReferenceWorld::step(float dt) {
    // Zero substeps makes Bullet take one step of exactly dt, without splitting it.
    _impl->world.stepSimulation(dt, 0);
}

int BulletReferenceWorld::bodyCount() const {
    return static_cast<int>(_impl->bodies.size());
}

int BulletReferenceWorld::awakeBodyCount() const {
    return static_cast<int>(
        std::count_if(_impl->bodies.begin(), _impl->bodies.end(),
                      [](const auto& b) { return !b->isStaticObject() && b->isActive(); }));
}

Vec3 BulletReferenceWorld::position(int body) const {
    const btVector3& p = _impl->bodies.at(body)->getWorldTransform().getOrigin();
    return {p.x(), p.y(), p.z()};
}

}  // namespace engine
