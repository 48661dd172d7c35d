#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Body;
using physics_detail::BodyKind;

namespace physics_detail {

/// The broadphase filter: Bullet asks it before it makes a pair, and before a CCD sweep stops a
/// body at another.
class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const LayerMatrix& matrix) : _matrix(matrix) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const Body*>(
            static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        const auto* b = static_cast<const Body*>(
            static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (!a || !b)
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
        return bodiesMeet(*a, *b, _matrix);
    }

private:
    const LayerMatrix& _matrix;
};

/// Bullet keeps the contacts it predicts for swept (CCD) bodies from one step to the start of the
/// next, and removing a body leaves them in the dispatcher. A body removed between steps would
/// stay named there after it is freed: the next removal that wakes what touched it (the same
/// flush of destroyed objects, or a scene load) would read the freed body.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void removeRigidBody(btRigidBody* body) override {
        forgetPredictedContacts(body);
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }
    void removeCollisionObject(btCollisionObject* object) override {
        forgetPredictedContacts(object);
        btDiscreteDynamicsWorld::removeCollisionObject(object);
    }

private:
    void forgetPredictedContacts(const btCollisionObject* object) {
        for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i) {
            btPersistentManifold* m = m_predictiveManifolds[i];
            if (m->getBody0() != object && m->getBody1() != object) continue;
            m_dispatcher1->releaseManifold(m);
            m_predictiveManifolds.removeAtIndex(i);
        }
    }
};

namespace {

// Bullet asks this before it tests a compound's child against another shape: children of one
// body may sit on different layers. Shapes of a world carry its matrix and their layer.
bool childShapesMeet(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* matrix = static_cast<const LayerMatrix*>(a->getUserPointer());
    if (!matrix || matrix != b->getUserPointer()) return true;
    return matrix->collide(a->getUserIndex(), b->getUserIndex());
}

}  // namespace
}  // namespace physics_detail

PhysicsWorld::Impl::Impl() {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<physics_detail::DynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                            solver.get(), configuration.get());
    physics_detail::configureWorld(*world);
    world->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
    filter = std::make_unique<physics_detail::LayerFilter>(matrix);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    gCompoundChildShapePairCallback = &physics_detail::childShapesMeet;
    gCompoundCompoundChildShapePairCallback = &physics_detail::childShapesMeet;
    emptyShape = new btSphereShape(0.01f);
}

PhysicsWorld::Impl::~Impl() {
    // Normally the scene (and with it every component) is gone already.
    for (auto& b : bodies) {
        removeFromWorld(*b, false);
        if (b->rigidbody) physics_detail::Access::body(*b->rigidbody) = nullptr;
        for (auto* s : b->parts) s->body = nullptr;
    }
    bodies.clear();
    world.reset();
    filter.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    configuration.reset();
    delete emptyShape;
}

void PhysicsWorld::Impl::step(float dt) {
    prepare();
    // A velocity set since the last step is the body's velocity for this one: no gravity on top.
    for (Body* b : velocityOverrides)
        if (b->rb && b->kind == BodyKind::Dynamic) b->rb->setGravity(btVector3(0, 0, 0));
    // maxSubSteps 0: exactly one step of dt; the engine does the fixed-step accounting.
    world->stepSimulation(dt, 0);
    for (Body* b : velocityOverrides) {
        b->velocityOverride = false;
        applyGravitySetting(*b);
    }
    velocityOverrides.clear();
    ++steps;
    collectTriggers();
    dispatchTriggers();
}

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::instance() {
    return Engine::current().ensureSystem<PhysicsWorld>();
}

Vec3 PhysicsWorld::gravity() const {
    return _impl->gravity;
}

void PhysicsWorld::setGravity(const Vec3& gravity) {
    _impl->gravity = gravity;
    _impl->world->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
    for (auto& b : _impl->bodies) _impl->applyGravitySetting(*b);  // sleeping ones too
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    ENGINE_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32);
    auto& rows = _impl->matrix.rows;
    const std::uint32_t beforeA = rows[a], beforeB = rows[b];
    if (collide) {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    } else {
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    }
    if (rows[a] != beforeA || rows[b] != beforeB) _impl->matrixChanged = true;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    ENGINE_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32);
    return _impl->matrix.collide(a, b);
}

std::uint32_t PhysicsWorld::layerCollisionMask(int layer) const {
    ENGINE_ASSERT(layer >= 0 && layer < 32);
    return _impl->matrix.rows[layer];
}

void PhysicsWorld::resetLayerCollisions() {
    _impl->matrix.rows.fill(LayerMask::all);
    _impl->matrixChanged = true;
}

void PhysicsWorld::fixedStep(float dt) {
    _impl->step(dt);
}

void PhysicsWorld::syncTransforms() {
    _impl->prepare();
}

std::uint64_t PhysicsWorld::stepCount() const {
    return _impl->steps;
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(_impl->bodies.size());
}

int PhysicsWorld::awakeBodyCount() const {
    int n = 0;
    for (const auto& b : _impl->bodies)
        if (b->rb && b->kind != BodyKind::Static && b->inWorld && b->rb->isActive()) ++n;
    return n;
}

}  // namespace engine
