// Trigger callbacks (enter, stay every step, exit; both objects; layers; deactivation; callbacks
// that destroy or re-layer) and the ray and overlap queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/convex_collider.h"
#include "engine/physics/cylinder_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;

namespace {

// Runs small scenes in a live engine and checks which trigger callbacks arrive, in what order and
// on which physics step, then checks rays, overlaps and collider bounds. Fixture helpers build the
// objects, a spy component on either side of a pair logs callbacks as entries, and the tests
// compare those logs once the simulation has run. The step number in an entry lets a test demand
// consecutive steps instead of a mere count. The query and bounds tests run no simulation, so they
// also require freshly placed colliders and changed transforms to count without a step.
struct Call {
    std::string phase;
    std::string other;
    std::uint64_t step;
};

// Records every trigger callback with the other collider's object and the physics step.
class TriggerSpy : public Component {
public:
    std::vector<Call> calls;
    // Optional hook for tests that change the scene from inside the callback. It runs after the
    // entry is recorded, so a hook that destroys the other object cannot lose the enter.
    std::function<void(Collider&)> onEnter;

    // Adds one for each entry whose phase matches. A misspelled phase yields 0 rather than an
    // error, which would let a check for zero pass wrongly.
    int count(const std::string& phase) const {
        int n = 0;
        for (const Call& c : calls) n += c.phase == phase;
        return n;
    }
    void onTriggerEnter(Collider& other) override {
        record("enter", other);
        if (onEnter) onEnter(other);
    }
    void onTriggerStay(Collider& other) override { record("stay", other); }
    void onTriggerExit(Collider& other) override { record("exit", other); }

private:
    // Stores the other object's name as a string, not a pointer, because that object may be
    // destroyed before the test reads the log.
    void record(const char* phase, Collider& other) {
        calls.push_back({phase, other.gameObject().name, PhysicsWorld::instance().stepCount()});
    }
};

class PhysicsTriggerTest : public ::testing::Test {
protected:
    // The engine must stay declared first: members initialise in declaration order, and the scene
    // reference below is taken from it. GoogleTest builds a new fixture, and so a new engine, for
    // each test.
    Engine engine;
    Scene& scene = engine.scene();
    PhysicsWorld& physics = PhysicsWorld::instance();

    // Has no Rigidbody, so it is a static trigger that moves only when a test sets its transform.
    // The size is the full edge length: {2, 0.5, 2} at the origin spans y from -0.25 to 0.25.
    GameObject* trigger(Vec3 position, Vec3 size, int layer = 14) {
        GameObject* o = scene.createObject("trigger");
        o->setLayer(layer);
        o->transform().setPosition(position);
        auto* box = o->addComponent<BoxCollider>();
        box->setSize(size);
        box->setTrigger(true);
        return o;
    }
    // Comes with a Rigidbody, so it falls from the first step unless the test turns gravity off or
    // makes it kinematic.
    GameObject* ball(const std::string& name, Vec3 position, float radius = 0.1f, int layer = 9) {
        GameObject* o = scene.createObject(name);
        o->setLayer(layer);
        o->transform().setPosition(position);
        o->addComponent<SphereCollider>()->setRadius(radius);
        o->addComponent<Rigidbody>();
        return o;
    }
    GameObject* staticBox(const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
        GameObject* o = scene.createObject(name);
        o->setLayer(layer);
        o->transform().setPosition(position);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
};

// Checks one side's record of a ball passing once: enter, a stay on every step, exit.
void expectPassage(const std::vector<Call>& calls, const std::string& other) {
    // Guards front() and back() against an empty log. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().phase, "enter");
    EXPECT_EQ(calls.back().phase, "exit");
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].other, other);
        if (i > 0) {
            // The exit must come on the step right after the last stay, too: an enter on step 40
            // with two stays means 41, 42 and an exit on 43.
            EXPECT_EQ(calls[i].step, calls[i - 1].step + 1) << "one callback per step, no gaps";
        }
        if (i > 0 && i + 1 < calls.size()) {
            EXPECT_EQ(calls[i].phase, "stay");
        }
    }
}

// The ball touches the zone while its centre is between y = 0.35 and -0.35 (half height 0.25 plus
// radius 0.1). It falls through that in about 0.13 s, long enough for the three stays demanded
// below.
TEST_F(PhysicsTriggerTest, BallPassingThroughReportsEnterStayEveryStepExitToBothObjects) {
    GameObject* zone = trigger({0, 0, 0}, {2, 0.5f, 2});
    auto* zoneSpy = zone->addComponent<TriggerSpy>();
    GameObject* b = ball("ball", {0, 1.5f, 0});
    auto* ballSpy = b->addComponent<TriggerSpy>();
    engine.simulate(1.5);
    // The ball has to be well below the zone first, otherwise a missing exit could just mean the
    // run was too short.
    ASSERT_LT(b->transform().position().y, -1);
    expectPassage(zoneSpy->calls, "ball");
    expectPassage(ballSpy->calls, "trigger");
    EXPECT_EQ(zoneSpy->count("enter"), 1);
    EXPECT_EQ(zoneSpy->count("exit"), 1);
    EXPECT_GE(zoneSpy->count("stay"), 3);
    EXPECT_EQ(zoneSpy->calls.size(), ballSpy->calls.size());
}

TEST_F(PhysicsTriggerTest, TriggerCallbacksComeBeforeUpdateOfTheSameFrame) {
    // Replaces the spy's stay handler, so stays go into the same list as updates and their
    // relative order is kept.
    struct Order : TriggerSpy {
        std::vector<std::string> seen;
        void onTriggerStay(Collider&) override {
            seen.push_back("stay@" + std::to_string(Time::frameCount()));
        }
        void update() override { seen.push_back("update@" + std::to_string(Time::frameCount())); }
    };
    trigger({0, 0, 0}, {4, 4, 4});
    GameObject* b = ball("ball", {0, 0, 0});
    b->getComponent<Rigidbody>()->setUseGravity(false);
    auto* order = b->addComponent<Order>();
    engine.simulate(0.5);
    int stays = 0;
    for (std::size_t i = 0; i < order->seen.size(); ++i) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Update entries are skipped, since a frame without a physics step logs an update
        // and no stay.
        if (order->seen[i].rfind("stay@", 0) != 0) continue;
        ++stays;
        const std::string update = "update@" + order->seen[i].substr(5);
        ASSERT_LT(i + 1, order->seen.size());
        // The very next entry must be the update with the same frame number. A second stay in one
        // frame would fail here as well.
        EXPECT_EQ(order->seen[i + 1], update);
    }
    // Without this, an empty list would pass the loop above unnoticed.
    EXPECT_GT(stays, 10);
}

TEST_F(PhysicsTriggerTest, TriggerSeesNothingOnALayerItDoesNotCollideWith) {
    physics.setLayerCollision(14, 9, false);
    GameObject* zone = trigger({0, 0, 0}, {2, 0.5f, 2});
    auto* spy = zone->addComponent<TriggerSpy>();
    GameObject* hidden = ball("hidden", {0, 1.5f, 0}, 0.1f, 9);
    auto* hiddenSpy = hidden->addComponent<TriggerSpy>();
    GameObject* seen = ball("seen", {0.5f, 1.5f, 0}, 0.1f, 10);
    engine.simulate(1.5);
    EXPECT_TRUE(hiddenSpy->calls.empty());
    // This loop also passes on an empty log; the enter count below proves that the trigger was
    // reporting at all.
    for (const Call& c : spy->calls) EXPECT_EQ(c.other, "seen");
    EXPECT_EQ(spy->count("enter"), 1);
    (void)seen;
}

TEST_F(PhysicsTriggerTest, OverlapIsByShapeNotByBounds) {
    // A ball in the corner of a rotated trigger box's bounds, outside the box itself.
    GameObject* zone = trigger({0, 0, 0}, {2, 2, 2});
    // Turned by 45 degrees, the box has bounds reaching about 1.41 along x and z, but its faces
    // lie just 1 from the centre along the diagonals. The ball at (1.2, 1.2) is inside those
    // bounds yet about 1.7 out on the diagonal, clear of the face even with its radius of 0.1.
    zone->transform().setEulerAngles({0, 45, 0});
    auto* spy = zone->addComponent<TriggerSpy>();
    GameObject* corner = ball("corner", {1.2f, 0, 1.2f}, 0.1f);
    corner->getComponent<Rigidbody>()->setUseGravity(false);
    engine.simulate(0.5);
    EXPECT_TRUE(spy->calls.empty());
    // About 0.71 out on the diagonal, so now inside the box itself.
    corner->transform().setPosition({0.5f, 0, 0.5f});
    engine.simulate(0.1);
    EXPECT_EQ(spy->count("enter"), 1);
}

TEST_F(PhysicsTriggerTest, SleepingAndKinematicBodiesInsideKeepReportingStay) {
    staticBox("floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* zone = trigger({0, 0.5f, 0}, {3, 1, 3});
    auto* spy = zone->addComponent<TriggerSpy>();
    GameObject* resting = ball("resting", {0, 0.1f, 0});
    GameObject* brick = ball("brick", {1, 0.5f, 0});
    brick->getComponent<Rigidbody>()->setKinematic(true);
    engine.simulate(4);
    ASSERT_TRUE(resting->getComponent<Rigidbody>()->isSleeping());
    // Drops the enters and the stays logged while the ball settled, so only steps with a sleeping
    // body are counted.
    spy->calls.clear();
    const std::uint64_t before = physics.stepCount();
    engine.simulate(1);
    const int stepsRun = static_cast<int>(physics.stepCount() - before);
    // Two bodies are inside, each giving one stay a step. The step count is measured, so the check
    // does not depend on how many steps a second of simulation holds. The floor has no Rigidbody
    // and adds nothing.
    EXPECT_EQ(spy->count("stay"), 2 * stepsRun);
    EXPECT_EQ(spy->count("exit"), 0);
}

TEST_F(PhysicsTriggerTest, StaticColliderInAStaticTriggerIsNotReported) {
    GameObject* zone = trigger({0, 0, 0}, {4, 4, 4});
    auto* spy = zone->addComponent<TriggerSpy>();
    staticBox("wall", {0, 0, 0}, {1, 1, 1});
    engine.simulate(0.5);
    EXPECT_TRUE(spy->calls.empty());
}

TEST_F(PhysicsTriggerTest, MovedTriggerFindsBodiesAsItSweepsOverThem) {
    // The hole's detector moves every frame over kinematic bricks.
    GameObject* zone = trigger({-3, 0.5f, 0}, {1, 1, 1});
    auto* spy = zone->addComponent<TriggerSpy>();
    GameObject* brick = ball("brick", {0, 0.5f, 0}, 0.2f);
    brick->getComponent<Rigidbody>()->setKinematic(true);
    engine.simulate(2.5);  // the brick's body is asleep by now
    // The zone travels from x = -3 to 3 in moves of 0.05. It overlaps the brick while their
    // centres are within 0.7 (0.5 plus radius 0.2), which is about 28 frames, so one enter, many
    // stays and one exit are expected.
    for (int i = 0; i < 120; ++i) {
        zone->transform().translate({0.05f, 0, 0});
        engine.frame();
    }
    EXPECT_EQ(spy->count("enter"), 1);
    EXPECT_EQ(spy->count("exit"), 1);
    EXPECT_GT(spy->count("stay"), 5);
}

TEST_F(PhysicsTriggerTest, DeactivatedTriggerStopsReportingAndReportsAgainWhenBack) {
    GameObject* zone = trigger({0, 0, 0}, {2, 2, 2});
    auto* zoneSpy = zone->addComponent<TriggerSpy>();
    GameObject* b = ball("ball", {0, 0, 0});
    b->getComponent<Rigidbody>()->setUseGravity(false);
    auto* ballSpy = b->addComponent<TriggerSpy>();
    engine.simulate(0.3);
    ASSERT_EQ(zoneSpy->count("enter"), 1);
    zone->setActive(false);
    // Cleared after the deactivation, so the checks below cover the steps that follow, not
    // anything logged during setActive itself.
    zoneSpy->calls.clear();
    ballSpy->calls.clear();
    engine.simulate(0.5);
    EXPECT_TRUE(zoneSpy->calls.empty());
    EXPECT_TRUE(ballSpy->calls.empty()) << "no exit and no stay for a deactivated trigger";
    zone->setActive(true);
    engine.simulate(0.1);
    ASSERT_FALSE(ballSpy->calls.empty());
    // The ball never left the spot, yet the pair must begin again with an enter, not resume with a
    // stay.
    EXPECT_EQ(ballSpy->calls.front().phase, "enter");
}

TEST_F(PhysicsTriggerTest, DisabledTriggerColliderStopsReporting) {
    GameObject* zone = trigger({0, 0, 0}, {2, 2, 2});
    auto* spy = zone->addComponent<TriggerSpy>();
    GameObject* b = ball("ball", {0, 0, 0});
    b->getComponent<Rigidbody>()->setUseGravity(false);
    engine.simulate(0.3);
    // Only the collider is switched off. The object and its spy remain active, so silence must
    // come from the collider's state.
    zone->getComponent<BoxCollider>()->setEnabled(false);
    spy->calls.clear();
    engine.simulate(0.3);
    EXPECT_TRUE(spy->calls.empty());
}

TEST_F(PhysicsTriggerTest, CallbacksMayDestroyDeactivateAndRelayerMidDispatch) {
    LogCapture log;
    GameObject* zone = trigger({0, 0, 0}, {6, 1, 2});
    auto* spy = zone->addComponent<TriggerSpy>();
    Scene* s = &scene;
    spy->onEnter = [s](Collider& other) {
        GameObject& o = other.gameObject();
        if (o.name == "destroyed")
            s->destroy(&o);
        else if (o.name == "gone")
            s->destroyImmediate(&o);  // gone at once, under the dispatch's feet
        else if (o.name == "hidden")
            o.setActive(false);
        else if (o.name == "relayered")
            o.setLayer(12);
    };
    // These references test false once their object is destroyed, which lets the checks below ask
    // about balls that may no longer exist.
    std::vector<Ref<GameObject>> balls;
    for (const char* name : {"destroyed", "gone", "hidden", "relayered", "plain"}) {
        // Derived from the number of balls so far: -2, -1, 0, 1, 2. The zone spans x from -3 to 3,
        // so all five fall into it without touching each other.
        const float x = -2.0f + static_cast<float>(balls.size());
        balls.emplace_back(ball(name, {x, 1, 0}));
    }
    engine.simulate(1.5);
    EXPECT_FALSE(balls[0]);
    EXPECT_FALSE(balls[1]);
    EXPECT_FALSE(balls[2]->activeSelf());
    EXPECT_EQ(balls[3]->layer(), 12);
    for (const char* name : {"destroyed", "gone", "hidden"}) {
        int seen = 0;
        for (const Call& c : spy->calls) seen += c.other == name;
        // One entry in total means that neither a stay nor an exit followed the enter.
        EXPECT_EQ(seen, 1) << name << ": the enter only";
    }
    int relayered = 0, plain = 0;
    for (const Call& c : spy->calls) {
        relayered += c.other == "relayered";
        plain += c.other == "plain";
    }
    EXPECT_GT(relayered, 2);  // layer 12 still collides with 14: it goes on through
    EXPECT_GT(plain, 2);
    EXPECT_FALSE(log.contains("exception"));
}

TEST_F(PhysicsTriggerTest, TriggerOnAMovingBodyReportsStaticColliders) {
    // A trigger child of a Rigidbody moves with it and sees static colliders (the body reports).
    staticBox("post", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject* carrier = ball("carrier", {-3, 0, 0}, 0.1f);
    carrier->getComponent<Rigidbody>()->setUseGravity(false);
    carrier->getComponent<Rigidbody>()->setVelocity({3, 0, 0});
    GameObject* sensor = scene.createObject("sensor", &carrier->transform());
    sensor->transform().setLocalPosition({0, 1, 0});
    auto* sensorBox = sensor->addComponent<BoxCollider>();
    // Raised by 1 and 2.5 high, the sensor spans y from -0.25 to 2.25 and so reaches down over the
    // post. The overlap begins once the carrier brings it within 0.5 of the post along x.
    sensorBox->setSize({0.5f, 2.5f, 0.5f});
    sensorBox->setTrigger(true);
    auto* spy = sensor->addComponent<TriggerSpy>();
    auto* carrierSpy = carrier->addComponent<TriggerSpy>();
    engine.simulate(2);
    // The sensor has no Rigidbody of its own; its collider belongs to the one on its parent.
    EXPECT_EQ(sensorBox->rigidbody(), carrier->getComponent<Rigidbody>());
    EXPECT_EQ(spy->count("enter"), 1);
    EXPECT_EQ(spy->count("exit"), 1);
    for (const Call& c : spy->calls) EXPECT_EQ(c.other, "post");
    EXPECT_EQ(carrierSpy->count("enter"), 1);  // the body's object hears of its trigger too
}

// ---- Queries -----------------------------------------------------------------------------

TEST_F(PhysicsTriggerTest, RaycastHitsTheNearestColliderOnTheMaskedLayers) {
    staticBox("floor", {0, -0.5f, 0}, {10, 1, 10}, 0);
    staticBox("crate", {0, 1, 0}, {1, 1, 1}, 9);
    trigger({0, 3, 0}, {1, 1, 1});
    // The direction has length 2, so callers need not normalise it. Triggers are hit by default,
    // and this one is the highest.
    auto hit = physics.raycast({0, 5, 0}, {0, -2, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name, "trigger");
    // With triggers ignored, the crate's top at y = 1.5 comes first, 3.5 below the start.
    hit = physics.raycast({0, 5, 0}, {0, -1, 0}, PhysicsWorld::infinity, LayerMask::all,
                          TriggerQuery::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name, "crate");
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-3f);
    hit = physics.raycast({0, 5, 0}, {0, -1, 0}, 100, LayerMask::of(0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name, "floor");
    // The floor's top is 5 away, beyond the maximum distance of 2.
    EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, -1, 0}, 2, LayerMask::of(0)));
    // Results must come nearest first, with the trigger included.
    const auto all = physics.raycastAll({0, 5, 0}, {0, -1, 0});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject().name, "trigger");
    EXPECT_EQ(all[1].collider->gameObject().name, "crate");
    EXPECT_EQ(all[2].collider->gameObject().name, "floor");
}

TEST_F(PhysicsTriggerTest, QueriesSeeCompoundChildrenByTheirOwnLayers) {
    GameObject* root = scene.createObject("root");
    root->transform().setPosition({0, 5, 0});
    GameObject* a = scene.createObject("a", &root->transform());
    a->setLayer(3);
    a->addComponent<BoxCollider>();
    GameObject* b = scene.createObject("b", &root->transform());
    b->setLayer(4);
    b->transform().setLocalPosition({3, 0, 0});
    b->addComponent<BoxCollider>();
    // The root has no collider itself; its Rigidbody gathers both children into one body.
    root->addComponent<Rigidbody>()->setKinematic(true);
    auto hit = physics.raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name, "b");
    EXPECT_EQ(hit->rigidbody(), root->getComponent<Rigidbody>());
    // The ray passes over b alone. The body also holds a collider on layer 3, but the mask must be
    // tested against the child that was hit, not against the body.
    EXPECT_FALSE(physics.raycast({3, 10, 0}, {0, -1, 0}, 100, LayerMask::of(3)));
    // Centred between the two boxes, the sphere reaches both, so only the mask removes b. Without
    // it, the query below returns one entry per collider, although both share a body.
    const auto near = physics.overlapSphere({1.5f, 5, 0}, 2, LayerMask::of(3));
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject().name, "a");
    EXPECT_EQ(physics.overlapSphere({1.5f, 5, 0}, 2).size(), 2u);
}

TEST_F(PhysicsTriggerTest, OverlapQueriesFindEveryShapeKind) {
    GameObject* o = staticBox("box", {0, 0, 0}, {1, 1, 1});
    (void)o;
    auto add = [this](const char* name, Vec3 at) {
        GameObject* g = scene.createObject(name);
        g->transform().setPosition(at);
        return g;
    };
    add("sphere", {3, 0, 0})->addComponent<SphereCollider>();
    add("capsule", {6, 0, 0})->addComponent<CapsuleCollider>();
    add("cylinder", {9, 0, 0})->addComponent<CylinderCollider>();
    add("hull", {12, 0, 0})
        ->addComponent<ConvexCollider>()
        ->setPoints({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 1, 0}});
    // The shapes stand 3 apart and each probe has radius 0.2, so a probe can find just its own
    // shape. Those above the curved shapes and near the hull's tip at y = 1 rely on the real
    // outline.
    for (const auto& [name, at] :
         std::vector<std::pair<std::string, Vec3>>{{"box", {0, 0.6f, 0}},
                                                   {"sphere", {3, 0.6f, 0}},
                                                   {"capsule", {6, 1.1f, 0}},
                                                   {"cylinder", {9, 1.1f, 0}},
                                                   {"hull", {12, 0.9f, 0}}}) {
        const auto found = physics.overlapSphere(at, 0.2f);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found[0]->gameObject().name, name);
    }
    EXPECT_TRUE(physics.overlapBox({3, 1.5f, 0}, {0.5f, 0.4f, 0.5f}).empty());
    // Taken as half sizes, the box spans x from -0.5 to 3.5: it covers the box and the sphere and
    // stops short of the capsule at 6.
    EXPECT_EQ(physics.overlapBox({1.5f, 0, 0}, {2, 0.1f, 0.1f}).size(), 2u);  // box and sphere
}

TEST_F(PhysicsTriggerTest, ColliderBoundsFollowScaleAndRotation) {
    GameObject* o = staticBox("box", {1, 2, 3}, {2, 1, 1});
    // Size {2, 1, 1} times this scale gives {2, 2, 1}, hence half sizes of 1, 1 and 0.5.
    o->transform().setLocalScale({1, 2, 1});
    const Bounds b = o->getComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(b.center.x, 1, 1e-5f);
    EXPECT_NEAR(b.extents.x, 1, 1e-5f);
    EXPECT_NEAR(b.extents.y, 1, 1e-5f);
    // A quarter turn about y swaps the x and z half sizes, and the bounds must show it without a
    // physics step.
    o->transform().setEulerAngles({0, 90, 0});
    const Bounds r = o->getComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(r.extents.x, 0.5f, 1e-4f);
    EXPECT_NEAR(r.extents.z, 1, 1e-4f);
}

}  // namespace
