// Rigid bodies on Bullet: resting, layers, the kinematic flag, set velocities, scale, compound
// bodies, continuous collision, colliders moved by code, and a floor with a round opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/cylinder_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;

namespace {

class PhysicsBodyTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.scene();
    PhysicsWorld& physics = PhysicsWorld::instance();

    GameObject* box(const std::string& name, Vec3 position, Vec3 size, bool withBody,
                    int layer = 0) {
        GameObject* o = scene.createObject(name);
        o->setLayer(layer);
        o->transform().setPosition(position);
        o->addComponent<BoxCollider>()->setSize(size);
        if (withBody) o->addComponent<Rigidbody>();
        return o;
    }
    // A floor whose top is at y = 0.
    GameObject* floor(int layer = 0, float thickness = 1) {
        return box("floor", {0, -thickness / 2, 0}, {20, thickness, 20}, false, layer);
    }
    GameObject* ball(Vec3 position, float radius, int layer = 0) {
        GameObject* o = scene.createObject("ball");
        o->setLayer(layer);
        o->transform().setPosition(position);
        o->addComponent<SphereCollider>()->setRadius(radius);
        o->addComponent<Rigidbody>();
        return o;
    }
    // Runs frames until exactly n more physics steps have run (a 1/60 s frame runs at most one).
    void steps(int n) {
        const std::uint64_t target = physics.stepCount() + n;
        while (physics.stepCount() < target) engine.frame();
    }
    static Rigidbody& body(GameObject* o) { return *o->getComponent<Rigidbody>(); }
    static float y(GameObject* o) { return o->transform().position().y; }
};

TEST_F(PhysicsBodyTest, DroppedBoxComesToRestOnTheFloorAndSleeps) {
    floor();
    GameObject* b = box("box", {0, 3, 0}, {1, 1, 1}, true);
    engine.simulate(3);
    EXPECT_NEAR(y(b), 0.5f, 0.02f);
    EXPECT_NEAR(b->transform().position().x, 0, 0.01f);
    EXPECT_LT(glm::length(body(b).velocity()), 0.05f);
    engine.simulate(3);
    EXPECT_TRUE(body(b).isSleeping());
    EXPECT_NEAR(y(b), 0.5f, 0.02f);
}

TEST_F(PhysicsBodyTest, LayersThatDoNotCollideLetTheBoxFallThrough) {
    physics.setLayerCollision(9, 10, false);
    EXPECT_FALSE(physics.layersCollide(10, 9));
    floor(10);
    GameObject* b = box("box", {0, 3, 0}, {1, 1, 1}, true, 9);
    GameObject* other = box("other", {3, 3, 0}, {1, 1, 1}, true, 11);  // 11 still collides with 10
    engine.simulate(2);
    EXPECT_LT(y(b), -5);
    EXPECT_NEAR(y(other), 0.5f, 0.02f);
}

TEST_F(PhysicsBodyTest, KinematicBodyHoldsItsPlaceThenFallsWhenSwitchedToDynamic) {
    floor();
    GameObject* b = box("brick", {0, 3, 0}, {1, 1, 1}, true);
    body(b).setKinematic(true);
    engine.simulate(1);
    EXPECT_FLOAT_EQ(y(b), 3);
    body(b).setKinematic(false);
    EXPECT_FALSE(body(b).isKinematic());
    engine.simulate(1.5);
    EXPECT_NEAR(y(b), 0.5f, 0.02f);
}

TEST_F(PhysicsBodyTest, SleepingKinematicBrickSwitchedToDynamicFallsThroughAnOpenLayer) {
    // The game's release: a resting brick loses its kinematic flag and moves to a layer that
    // passes through the platform, inside one callback.
    physics.setLayerCollision(12, 10, false);
    floor(10);
    GameObject* b = box("brick", {0, 0.5f, 0}, {1, 1, 1}, true, 9);
    body(b).setKinematic(true);
    engine.simulate(3);
    EXPECT_TRUE(body(b).isSleeping());
    body(b).setKinematic(false);
    b->setLayer(12);
    engine.simulate(1.5);
    EXPECT_LT(y(b), -2);
}

TEST_F(PhysicsBodyTest, LayerChangedInMidFlightTakesEffect) {
    physics.setLayerCollision(12, 10, false);
    floor(10);
    GameObject* through = ball({0, 4, 0}, 0.25f, 9);
    GameObject* lands = ball({3, 4, 0}, 0.25f, 12);
    engine.simulate(0.3);
    ASSERT_GT(y(through), 1);
    ASSERT_GT(y(lands), 1);
    through->setLayer(12);  // no longer collides with the floor
    lands->setLayer(9);     // collides again
    engine.simulate(2);
    EXPECT_LT(y(through), -3);
    EXPECT_NEAR(y(lands), 0.25f, 0.02f);
}

TEST_F(PhysicsBodyTest, LayerChangeOfASleepingBodyWakesItAndItFalls) {
    physics.setLayerCollision(12, 10, false);
    floor(10);
    GameObject* b = box("box", {0, 0.5f, 0}, {1, 1, 1}, true, 9);
    engine.simulate(3);
    ASSERT_TRUE(body(b).isSleeping());
    b->setLayer(12);
    engine.simulate(1);
    EXPECT_LT(y(b), -1);
}

// Sets a velocity in fixedUpdate of one step and records where the body was at every step.
class VelocityProbe : public Component {
public:
    int setAtStep = 5;
    Vec3 velocity{1.5f, 2, -0.5f};
    std::vector<Vec3> positions;
    std::vector<Vec3> velocities;

protected:
    void fixedUpdate() override {
        positions.push_back(transform().position());
        velocities.push_back(getComponent<Rigidbody>()->velocity());
        if (static_cast<int>(positions.size()) == setAtStep)
            getComponent<Rigidbody>()->setVelocity(velocity);
    }
};

TEST_F(PhysicsBodyTest, SetVelocityMovesTheBodyByVelocityTimesStepInThatStep) {
    GameObject* b = ball({0, 10, 0}, 0.25f);
    auto* probe = b->addComponent<VelocityProbe>();
    steps(8);
    ASSERT_GE(probe->positions.size(), 7u);
    const float dt = Time::fixedDeltaTime();
    const int k = probe->setAtStep - 1;  // index of the step in which it was set
    const Vec3 moved = probe->positions[k + 1] - probe->positions[k];
    EXPECT_NEAR(moved.x, probe->velocity.x * dt, 1e-5f);
    EXPECT_NEAR(moved.y, probe->velocity.y * dt, 1e-5f);
    EXPECT_NEAR(moved.z, probe->velocity.z * dt, 1e-5f);
    EXPECT_NEAR(probe->velocities[k + 1].y, probe->velocity.y, 1e-5f);  // gravity held off...
    EXPECT_NEAR(probe->velocities[k + 2].y, probe->velocity.y - 9.81f * dt, 1e-4f);  // ...once
}

TEST_F(PhysicsBodyTest, SetVelocityBeforeTheFirstStepAndOnASleepingBodyApplies) {
    floor();
    GameObject* fresh = ball({0, 10, 0}, 0.25f);
    body(fresh).setVelocity({2, 0, 0});
    GameObject* sleeper = box("sleeper", {0, 0.5f, 5}, {1, 1, 1}, true);
    engine.simulate(1);
    EXPECT_NEAR(fresh->transform().position().x, 2, 0.05f);  // still in the air
    engine.simulate(2);
    ASSERT_TRUE(body(sleeper).isSleeping());
    body(sleeper).setVelocity({0, 5, 0});
    EXPECT_FALSE(body(sleeper).isSleeping());
    steps(5);
    EXPECT_GT(y(sleeper), 0.9f);
}

TEST_F(PhysicsBodyTest, ConstraintsFreezeAxes) {
    GameObject* b = ball({0, 10, 0}, 0.25f);
    body(b).setConstraints(RigidbodyConstraints::FreezePositionY |
                           RigidbodyConstraints::FreezeRotation);
    body(b).setVelocity({1, 0, 0});
    body(b).setAngularVelocity({0, 3, 0});
    engine.simulate(1);
    EXPECT_FLOAT_EQ(y(b), 10);
    EXPECT_NEAR(b->transform().position().x, 1, 0.05f);
    EXPECT_NEAR(glm::length(body(b).angularVelocity()), 0, 1e-5f);
}

TEST_F(PhysicsBodyTest, GravityOffAndDragSlowDown) {
    GameObject* floating = ball({0, 10, 0}, 0.25f);
    body(floating).setUseGravity(false);
    GameObject* dragged = ball({5, 10, 0}, 0.25f);
    body(dragged).setUseGravity(false);
    body(dragged).setDrag(2);
    body(floating).setVelocity({1, 0, 0});
    body(dragged).setVelocity({1, 0, 0});
    engine.simulate(1);
    EXPECT_FLOAT_EQ(y(floating), 10);
    EXPECT_NEAR(body(floating).velocity().x, 1, 1e-4f);
    // v(t) = v0 / (1 + drag dt)^(t / dt): about 0.14 after a second.
    EXPECT_NEAR(body(dragged).velocity().x, std::pow(1.0f / 1.04f, 50.0f), 0.02f);
}

TEST_F(PhysicsBodyTest, ColliderSizeFollowsTheWorldScaleAndItsChanges) {
    floor();
    GameObject* parent = scene.createObject("parent");
    parent->transform().setLocalScale({2, 0.5f, 2});
    GameObject* b = scene.createObject("box", &parent->transform());
    b->transform().setPosition({0, 2, 0});
    b->addComponent<BoxCollider>();
    b->addComponent<Rigidbody>();
    engine.simulate(2);
    EXPECT_NEAR(y(b), 0.25f, 0.02f);  // unit box squashed to half height by the parent
    b->transform().setLocalScale({1, 4, 1});
    engine.simulate(2);
    EXPECT_NEAR(y(b), 1.0f, 0.03f);
}

TEST_F(PhysicsBodyTest, ChildCollidersFormOneCompoundBody) {
    floor();
    GameObject* dumbbell = scene.createObject("dumbbell");
    dumbbell->transform().setPosition({0, 2, 0});
    for (float x : {-0.5f, 0.5f}) {
        GameObject* end = scene.createObject("end", &dumbbell->transform());
        end->transform().setLocalPosition({x, 0, 0});
        end->addComponent<SphereCollider>()->setRadius(0.25f);
    }
    dumbbell->addComponent<Rigidbody>();
    EXPECT_EQ(
        dumbbell->transform().child(0)->gameObject().getComponent<SphereCollider>()->rigidbody(),
        dumbbell->getComponent<Rigidbody>());
    engine.simulate(3);
    EXPECT_NEAR(y(dumbbell), 0.25f, 0.02f);  // on both spheres, the bar between them in the air
    EXPECT_NEAR(dumbbell->transform().child(0)->position().y, 0.25f, 0.02f);
    EXPECT_NEAR(dumbbell->transform().child(1)->position().y, 0.25f, 0.02f);
    EXPECT_NEAR(glm::distance(dumbbell->transform().child(0)->position(),
                              dumbbell->transform().child(1)->position()),
                1, 1e-3f);
    EXPECT_EQ(physics.bodyCount(), 2);
}

TEST_F(PhysicsBodyTest, EachColliderOfACompoundBodyCollidesByItsOwnLayer) {
    physics.setLayerCollision(12, 10, false);
    floor(10);
    GameObject* dumbbell = scene.createObject("dumbbell");
    dumbbell->transform().setPosition({0, 1, 0});
    for (auto [x, layer] : {std::pair{-0.5f, 9}, std::pair{0.5f, 12}}) {
        GameObject* end = scene.createObject("end", &dumbbell->transform());
        end->setLayer(layer);
        end->transform().setLocalPosition({x, 0, 0});
        end->addComponent<SphereCollider>()->setRadius(0.25f);
    }
    dumbbell->addComponent<Rigidbody>();
    engine.simulate(0.5);
    // The layer-9 end stays on the floor; the layer-12 end swings through it, a pendulum.
    float lowestHeld = 1, lowestSwinging = 1;
    for (int i = 0; i < 80; ++i) {
        engine.simulate(0.05);
        lowestHeld = std::min(lowestHeld, dumbbell->transform().child(0)->position().y);
        lowestSwinging = std::min(lowestSwinging, dumbbell->transform().child(1)->position().y);
    }
    EXPECT_GT(lowestHeld, 0.2f);
    EXPECT_LT(lowestSwinging, -0.6f);
}

TEST_F(PhysicsBodyTest, SmallFastBodiesDoNotTunnelThroughThinFloorsAndWalls) {
    floor(0, 0.05f);
    GameObject* wall = box("wall", {5, 1, 0}, {0.05f, 2, 4}, false);
    GameObject* down = ball({0, 3, 0}, 0.05f);
    body(down).setVelocity({0, -60, 0});  // 1.2 m a step against 0.05 of floor
    GameObject* side = ball({0, 0.5f, 0}, 0.05f);
    body(side).setUseGravity(false);
    body(side).setVelocity({80, 0, 0});
    GameObject* unswept = ball({-3, 3, 0}, 0.05f);
    body(unswept).setContinuousCollision(false);
    body(unswept).setVelocity({0, -60, 0});
    engine.simulate(1);
    EXPECT_GT(y(down), -0.06f);
    EXPECT_LT(side->transform().position().x, 5);
    EXPECT_LT(y(unswept), -1);  // the same shot without CCD goes through
    (void)wall;
}

// A fast body's sweep leaves Bullet a predicted contact with what it is about to hit, kept until
// the next step. Destroying the body, then in the same flush what it was about to hit, wakes
// the latter's neighbours: the predicted contact must not lead there to the body already gone
// (AddressSanitizer reports the read of freed memory).
TEST_F(PhysicsBodyTest, AFastBodyAndWhatItWasAboutToHitGoInOneFlush) {
    GameObject* thin = floor(0, 0.05f);
    GameObject* fast = ball({0, 0.6f, 0}, 0.05f);
    body(fast).setVelocity({0, -60, 0});  // a metre a step: it reaches the floor in this one
    GameObject* resting = box("resting", {5, 0.5f, 0}, {1, 1, 1}, true);
    steps(1);
    ASSERT_GT(y(fast), -0.06f) << "stopped on the floor by its sweep";
    scene.destroy(fast);
    scene.destroy(thin);
    steps(1);
    EXPECT_LT(y(resting), 0.5f) << "the floor is gone and what stood on it falls";
}

TEST_F(PhysicsBodyTest, ContinuousCollisionRespectsTheLayerMatrix) {
    physics.setLayerCollision(12, 10, false);
    floor(10, 0.05f);
    GameObject* fallen = ball({0, 3, 0}, 0.05f, 12);
    body(fallen).setVelocity({0, -60, 0});
    engine.simulate(0.5);
    EXPECT_LT(y(fallen), -5);
}

// Moves its object every frame, as the game moves the hole's surround.
class Mover : public Component {
public:
    Vec3 velocity{0};

protected:
    void update() override { transform().translate(velocity * Time::deltaTime()); }
};

TEST_F(PhysicsBodyTest, StaticColliderMovedByCodeCarriesARestingBox) {
    GameObject* platform = box("platform", {0, -0.5f, 0}, {4, 1, 4}, false);
    GameObject* b = box("box", {0, 0.5f, 0}, {1, 1, 1}, true);
    engine.simulate(3);
    ASSERT_TRUE(body(b).isSleeping());
    auto* mover = platform->addComponent<Mover>();
    mover->velocity = {1, 0, 0};
    engine.simulate(1);
    // Carried by friction (it slips while the platform jumps to speed): moved, still on top.
    EXPECT_GT(b->transform().position().x, 0.6f);
    EXPECT_NEAR(b->transform().position().x, platform->transform().position().x, 0.5f);
    EXPECT_NEAR(y(b), 0.5f, 0.03f);
    mover->velocity = {0, -0.5f, 0};  // sinks: the box must follow, not hang in the air
    engine.simulate(1);
    EXPECT_NEAR(y(b), platform->transform().position().y + 1, 0.05f);
    mover->velocity = {0, 0.5f, 0};  // rises: the box must not sink into it
    engine.simulate(1);
    EXPECT_NEAR(y(b), platform->transform().position().y + 1, 0.05f);
}

TEST_F(PhysicsBodyTest, RemovingTheSupportWakesWhatRestsOnIt) {
    GameObject* support = floor();
    GameObject* b = box("box", {0, 0.5f, 0}, {1, 1, 1}, true);
    engine.simulate(3);
    ASSERT_TRUE(body(b).isSleeping());
    support->setActive(false);
    engine.simulate(1);
    EXPECT_LT(y(b), -2);
    b->transform().setPosition({0, 0.5f, 0});  // teleport back; the floor returns
    body(b).setVelocity(Vec3(0));
    support->setActive(true);
    engine.simulate(1);
    EXPECT_NEAR(y(b), 0.5f, 0.02f);
    scene.destroy(support);
    engine.simulate(1);
    EXPECT_LT(y(b), -2);
}

TEST_F(PhysicsBodyTest, TransformSetByCodeTeleportsADynamicBody) {
    floor();
    GameObject* b = box("box", {0, 0.5f, 0}, {1, 1, 1}, true);
    engine.simulate(1);
    b->transform().setPosition({4, 2, 0});
    engine.simulate(1.5);
    EXPECT_NEAR(b->transform().position().x, 4, 0.01f);
    EXPECT_NEAR(y(b), 0.5f, 0.02f);
}

// The game's platform: a floor whose top is at y = 0 with a round opening of radius `hole`
// around the origin, built from boxes: a square frame around a square gap, and a ring of boxes
// tangent to the circle that fills the gap's corners.
GameObject* floorWithOpening(Scene& scene, float hole, int ringBoxes = 24) {
    GameObject* root = scene.createObject("platform");
    const float gap = hole * 1.25f;  // half the square gap's side
    const float outer = 4;
    auto piece = [&](Vec3 center, Vec3 size, float yawDegrees) {
        GameObject* o = scene.createObject("piece", &root->transform());
        o->transform().setLocalPosition(center);
        o->transform().setLocalEulerAngles({0, yawDegrees, 0});
        o->addComponent<BoxCollider>()->setSize(size);
    };
    const float side = (outer - gap) / 2;  // frame boards
    piece({0, -0.25f, gap + side}, {2 * outer, 0.5f, 2 * side}, 0);
    piece({0, -0.25f, -gap - side}, {2 * outer, 0.5f, 2 * side}, 0);
    piece({gap + side, -0.25f, 0}, {2 * side, 0.5f, 2 * gap}, 0);
    piece({-gap - side, -0.25f, 0}, {2 * side, 0.5f, 2 * gap}, 0);
    // Ring: boxes from radius `hole` out to past the gap's corners.
    const float depth = gap * std::numbers::sqrt2_v<float> - hole + 0.05f;
    const float reach = hole + depth;
    const float width = 2 * reach * std::tan(std::numbers::pi_v<float> / ringBoxes) * 1.05f;
    for (int i = 0; i < ringBoxes; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * i / ringBoxes;
        const float r = hole + depth / 2;
        piece({r * std::sin(a), -0.25f, r * std::cos(a)}, {width, 0.5f, depth}, glm::degrees(a));
    }
    return root;
}

TEST_F(PhysicsBodyTest, FloorWithARoundOpeningLetsABallThroughTheOpeningOnly) {
    const float hole = 0.5f;
    floorWithOpening(scene, hole);
    struct Case {
        Vec3 start;
        bool fallsThrough;
    };
    const std::vector<Case> cases = {
        {{0, 1, 0}, true},           {{0.3f, 1, 0.1f}, true},  {{-0.2f, 1, -0.25f}, true},
        {{0.75f, 1, 0}, false},      {{0, 1, -0.7f}, false},   {{0.5f, 1, 0.5f}, false},  // ring
        {{0.58f, 1, -0.58f}, false}, {{1.5f, 1, 2.5f}, false}, {{-3, 1, 0.2f}, false},    // frame
    };
    std::vector<GameObject*> balls;
    for (const Case& c : cases) balls.push_back(ball(c.start, 0.1f));
    engine.simulate(2.5);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message()
                     << "ball dropped at " << cases[i].start.x << ", " << cases[i].start.z);
        if (cases[i].fallsThrough)
            EXPECT_LT(y(balls[i]), -2);
        else
            EXPECT_NEAR(y(balls[i]), 0.1f, 0.02f);
    }
}

TEST_F(PhysicsBodyTest, KinematicCompoundFloorWithAnOpeningCarriesWhatRestsOnIt) {
    GameObject* platform = floorWithOpening(scene, 0.5f);
    platform->addComponent<Rigidbody>()->setKinematic(true);
    GameObject* resting =
        box("crate", {2, 0.1f, 0}, {0.2f, 0.2f, 0.2f}, true);  // a ball would roll
    GameObject* falling = ball({0, 1, 0}, 0.1f);
    engine.simulate(1);
    EXPECT_EQ(physics.bodyCount(), 3);  // the platform is one body
    auto* mover = platform->addComponent<Mover>();
    mover->velocity = {0, 0, 0.5f};
    engine.simulate(2);
    EXPECT_NEAR(y(resting), 0.1f, 0.03f);
    EXPECT_NEAR(resting->transform().position().z, 1, 0.2f);
    EXPECT_LT(y(falling), -2);
}

TEST_F(PhysicsBodyTest, ColliderAddedUnderAnExistingBodyJoinsIt) {
    floor();
    GameObject* b = box("box", {0, 2, 0}, {1, 1, 1}, true);
    engine.simulate(0.1);
    GameObject* foot = scene.createObject("foot", &b->transform());
    foot->transform().setLocalPosition({0, -1, 0});
    foot->addComponent<BoxCollider>()->setSize({0.5f, 1, 0.5f});
    engine.simulate(3);
    EXPECT_NEAR(y(b), 1.5f, 0.03f);  // standing on its foot
    EXPECT_EQ(physics.bodyCount(), 2);
    foot->getComponent<BoxCollider>()->setEnabled(false);
    engine.simulate(2);
    EXPECT_NEAR(y(b), 0.5f, 0.03f);
}

TEST_F(PhysicsBodyTest, KinematicBodyMovedByCodePushesDynamicBodies) {
    floor();
    GameObject* pusher = box("pusher", {-2, 0.5f, 0}, {0.5f, 1, 2}, true);
    body(pusher).setKinematic(true);
    GameObject* crate = box("crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    engine.simulate(0.5);
    pusher->addComponent<Mover>()->velocity = {1, 0, 0};
    engine.simulate(2);
    EXPECT_FLOAT_EQ(y(pusher), 0.5f);
    EXPECT_GT(crate->transform().position().x, 0.6f);  // pushed ahead, not passed through
    EXPECT_GT(crate->transform().position().x, pusher->transform().position().x + 0.7f);
}

TEST_F(PhysicsBodyTest, SwitchedToKinematicInMidFallItStopsWhereItIs) {
    floor();
    GameObject* b = box("box", {0, 5, 0}, {1, 1, 1}, true);
    engine.simulate(0.5);
    body(b).setKinematic(true);
    steps(1);
    const float held = y(b);
    engine.simulate(1);
    EXPECT_FLOAT_EQ(y(b), held);
    EXPECT_GT(held, 3);
    EXPECT_EQ(glm::length(body(b).velocity()), 0);
}

TEST_F(PhysicsBodyTest, ReparentedStaticColliderJoinsTheRigidbodyAbove) {
    floor();
    GameObject* b = box("box", {0, 2, 0}, {1, 1, 1}, true);
    GameObject* foot = box("foot", {3, -1, 0}, {0.5f, 1, 0.5f}, false);  // static, in the floor
    engine.simulate(0.1);
    foot->transform().setParent(&b->transform(), false);
    foot->transform().setLocalPosition({0, -1, 0});
    engine.simulate(3);
    EXPECT_EQ(foot->getComponent<BoxCollider>()->rigidbody(), &body(b));
    EXPECT_NEAR(y(b), 1.5f, 0.03f);
    EXPECT_EQ(physics.bodyCount(), 2);
}

TEST_F(PhysicsBodyTest, ConstantForceAndRigidbodyWithoutColliders) {
    GameObject* rocket = ball({0, 0, 0}, 0.1f);
    body(rocket).setUseGravity(false);
    rocket->addComponent<ConstantForce>()->force = {0, 0, 2};  // 2 N on 1 kg
    GameObject* shapeless = scene.createObject("shapeless");
    shapeless->transform().setPosition({5, 0, 0});
    shapeless->addComponent<Rigidbody>();
    engine.simulate(1);
    EXPECT_NEAR(rocket->transform().position().z, 1, 0.05f);  // a t² / 2
    EXPECT_NEAR(y(shapeless), -4.9f, 0.15f);                  // falls, touching nothing
}

// The game's hole, from the engine's parts: a surround with a round opening moved every frame
// (layer 8), a detector trigger in the opening (14) that frees a kinematic brick (9) and moves it
// to a layer (12) that falls through the platform (10) but not through the surround.
class Releaser : public Component {
public:
    void onTriggerEnter(Collider& other) override {
        GameObject& o = other.gameObject();
        if (o.layer() != 9) return;
        o.getComponent<Rigidbody>()->setKinematic(false);
        o.setLayer(12);
    }
    void onTriggerExit(Collider& other) override {
        if (other.gameObject().layer() == 12) other.gameObject().setLayer(9);
    }
};

TEST_F(PhysicsBodyTest, MovingHoleSwallowsTheBrickItReaches) {
    physics.setLayerCollision(12, 10, false);
    box("platform", {0, -0.05f, 0}, {20, 0.1f, 20}, false, 10);
    GameObject* hole = scene.createObject("hole");
    hole->transform().setPosition({-2, 0, 0});
    GameObject* surround = floorWithOpening(scene, 0.5f);
    surround->transform().setParent(&hole->transform(), false);
    for (Transform* piece : surround->transform().children()) piece->gameObject().setLayer(8);
    GameObject* detector = scene.createObject("detector", &hole->transform());
    detector->setLayer(14);
    detector->transform().setLocalPosition({0, -0.2f, 0});
    auto* zone = detector->addComponent<CylinderCollider>();
    zone->setRadius(0.45f);
    zone->setHeight(1.2f);
    zone->setTrigger(true);
    detector->addComponent<Releaser>();
    GameObject* brick = box("brick", {0, 0.1f, 0}, {0.2f, 0.2f, 0.2f}, true, 9);
    body(brick).setKinematic(true);
    GameObject* spared = box("spared", {0, 0.1f, 3}, {0.2f, 0.2f, 0.2f}, true, 9);
    body(spared).setKinematic(true);
    engine.simulate(1);
    hole->addComponent<Mover>()->velocity = {1, 0, 0};
    engine.simulate(3);
    EXPECT_LT(y(brick), -3);
    EXPECT_FALSE(body(brick).isKinematic());
    EXPECT_EQ(brick->layer(), 9);  // back on its layer once it left the opening
    EXPECT_FLOAT_EQ(y(spared), 0.1f);
    EXPECT_TRUE(body(spared).isKinematic());
}

}  // namespace

// A load large enough to enter Bullet in balanced order: every body is in the world, the ones
// added in one load land on each other, and gravity holds for each dynamic one.
TEST_F(PhysicsBodyTest, BulkLoadOfAChainOfPlatformsCollidesLikeAnyOther) {
    constexpr int platforms = 300;
    std::vector<GameObject*> balls;
    for (int i = 0; i < platforms; ++i) {
        box("platform", {0, -0.5f, 6.0f * float(i)}, {4, 1, 4}, false);
        balls.push_back(ball({0, 1.0f, 6.0f * float(i)}, 0.25f));
    }
    physics.syncTransforms();
    EXPECT_EQ(physics.bodyCount(), 2 * platforms);
    steps(100);
    for (GameObject* b : balls) EXPECT_NEAR(y(b), 0.25f, 0.05f) << b->transform().position().z;
    EXPECT_EQ(physics.overlapSphere({0, 0.25f, 6.0f * (platforms - 1)}, 0.3f).size(), 2u);
}
