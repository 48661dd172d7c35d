/*
 * Pins down which bodies a gravity field frees, how fast it pulls them and what it leaves alone. A
 * fixture puts the field's trigger sphere in an engine of its own, and a helper stands bricks
 * beside it. Some tests call the trigger callbacks or the velocity calculation directly, so that
 * exact numbers can be compared; others let physics steps raise the callbacks and look only at
 * where the brick went. The game mode is a static value that the tests set and do not put back, so
 * they rely on the launch state being reset between tests.
 */
#include "game/hole/gravity_field.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/common/layers.h"
#include "game/core/game_config.h"
#include "game/themes/rotate.h"

namespace {

using engine::Vec3;

// Every test gets a fresh engine, but within one test the bodies of earlier cases stay in the
// scene.
class GravityFieldTest : public ::testing::Test {
protected:
    engine::Engine engine;
    Velmora_GravityField* field = nullptr;

    // The field sits away from the world origin, at (2, -0.5, 3), so a pull worked out from world
    // coordinates instead of from its centre would show. Its sphere is a trigger: bodies pass
    // through it and raise callbacks.
    void SetUp() override {
        engine::GameObject* o = engine.scene().createObject("gravity field");
        o->setLayer(int(Velmora_Layers::Detector));
        o->transform().setPosition(Vec3(2, -0.5f, 3));
        auto* trigger = o->addComponent<engine::SphereCollider>();
        trigger->setRadius(1.5f);
        trigger->setTrigger(true);
        field = o->addComponent<Velmora_GravityField>();
    }
    /// A brick standing as the level builder leaves it: kinematic, on `layer`, at `offset` from
    /// the field's centre horizontally and at world height `height`.
    engine::Rigidbody* brick(int layer, Vec3 offset = Vec3(0.5f, 0, 0), float height = 0.1f) {
        engine::GameObject* o = engine.scene().createObject("brick");
        o->setLayer(layer);
        // Only x and z are relative to the field. The default brick stands at (2.5, 0.1, 3), about
        // 0.78 from the sphere's centre and so inside its radius of 1.5.
        o->transform().setPosition(Vec3(2 + offset.x, height, 3 + offset.z));
        o->transform().setLocalScale(Vec3(0.2f));
        o->addComponent<engine::BoxCollider>();
        auto* body = o->addComponent<engine::Rigidbody>();
        body->setKinematic(true);
        body->setConstraints(engine::RigidbodyConstraints::FreezeRotation);
        return body;
    }
    // A brick already taken off its kinematic flag, so that a velocity can be set and read back;
    // its rotation is still frozen.
    engine::Rigidbody* freeBody(Vec3 offset, float height) {
        engine::Rigidbody* body = brick(int(Velmora_Layers::KillFallen), offset, height);
        body->setKinematic(false);
        return body;
    }
    engine::Collider& colliderOf(engine::Rigidbody* body) {
        return *body->getComponent<engine::Collider>();
    }
};

TEST_F(GravityFieldTest, ThePullFadesFromHorizontalTowardsTheCentreIntoAStraightDrop) {
    struct Case {
        const char* name;
        Vec3 offset;
        float height, multiplier;
        Vec3 velocity;
    };
    // At 1 unit off, the expected pulls lie on a line in the height h, 0.4 + 4/3 · h: 0.4 at 0,
    // 0.8 at 0.3 and -0.4 at -0.6. The multiplier scales the result: the diagonal case gives 0.4 ·
    // 3.4 · 0.6 = 0.816 in x and 0.4 · 3.4 · 0.8 = 1.088 in z.
    const Case cases[] = {
        {"at the centre", {0, 0, 0}, 0, 1, {0, -2, 0}},
        {"at the centre, high up", {0, 0, 0}, 3, 1, {0, -2, 0}},
        {"1 unit off at height 0", {1, 0, 0}, 0, 1, {-0.4f, 0, 0}},
        {"1 unit off at height 0.3: twice the pull", {1, 0, 0}, 0.3f, 1, {-0.8f, 0, 0}},
        {"1 unit behind, multiplier 0.4", {0, 0, -1}, 0, 0.4f, {0, 0, 0.16f}},
        {"diagonal, multiplier 3.4", {0.6f, 0, 0.8f}, 0, 3.4f, {-0.816f, 0, -1.088f}},
        // |d|² = 0.01: a third of the way from the drop to the pull.
        {"0.1 off, inside the fade",
         {0.1f, 0, 0},
         0,
         1,
         {-0.4f * (1.0f / 3) * 0.1f, -2 * (2.0f / 3), 0}},
        {"below the ground the pull reverses", {1, 0, 0}, -0.6f, 1, {0.4f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Rigidbody* body = freeBody(c.offset, c.height);
        // No step runs between this call and the reading, so neither gravity nor a body left by an
        // earlier case can alter the velocity.
        field->calculateVelocity(*body, c.multiplier);
        const Vec3 v = body->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-5f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-5f);
    }
}

TEST_F(GravityFieldTest, EntryFreesKillBricksAlwaysAndSaveBricksOnlyInBonusMode) {
    struct Case {
        Velmora_GameMode mode;
        int layer;
        bool freed;
    };
    const Velmora_GameMode N = Velmora_GameMode::Normal, B = Velmora_GameMode::Bonus;
    const Case cases[] = {
        {N, 9, true},  {N, 12, true},  {N, 10, false}, {N, 13, false}, {N, 0, false},
        {N, 8, false}, {N, 11, false}, {N, 14, false}, {N, 15, false}, {B, 9, true},
        {B, 12, true}, {B, 10, true},  {B, 13, true},  {B, 0, false},  {B, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " layer " << c.layer);
        Velmora_GameConfig::Mode = c.mode;
        engine::Rigidbody* body = brick(c.layer);
        field->onTriggerEnter(colliderOf(body));
        EXPECT_EQ(!body->isKinematic(), c.freed);
        // Clearing the kinematic flag alone is not enough: with its rotation still frozen the
        // brick would fall without tumbling, so both must change together.
        EXPECT_EQ(body->constraints() == engine::RigidbodyConstraints::None, c.freed);
    }
}

TEST_F(GravityFieldTest, InBonusModeEntryAlsoStopsTheObjectsConstantForceAndSpin) {
    for (const Velmora_GameMode mode : {Velmora_GameMode::Normal, Velmora_GameMode::Bonus}) {
        SCOPED_TRACE(int(mode));
        Velmora_GameConfig::Mode = mode;
        engine::Rigidbody* body = brick(int(Velmora_Layers::KillBrick));
        body->gameObject().addComponent<engine::ConstantForce>()->force = Vec3(0, 9.81f, 0);
        body->gameObject().addComponent<Velmora_Rotate>();
        field->onTriggerEnter(colliderOf(body));
        engine.runFrames(1);  // destruction lands at the end of the frame
        const bool bonus = mode == Velmora_GameMode::Bonus;
        EXPECT_EQ(body->gameObject().getComponent<engine::ConstantForce>() == nullptr, bonus);
        EXPECT_EQ(body->gameObject().getComponent<Velmora_Rotate>() == nullptr, bonus);
    }
}

TEST_F(GravityFieldTest, EachStepInsidePullsByKindAndModeAndLeavesOtherLayersAlone) {
    struct Case {
        Velmora_GameMode mode;
        int layer;
        float multiplier;  // 0: not pulled
    };
    const Velmora_GameMode N = Velmora_GameMode::Normal, B = Velmora_GameMode::Bonus;
    // The body is 1 unit off at height 0, where the base pull is 0.4, so the multipliers give
    // speeds of 0.4, 0.16 (0.4 · 0.4) and 1.36 (3.4 · 0.4).
    const Case cases[] = {
        {N, 9, 1}, {N, 12, 1}, {N, 10, 0.4f}, {N, 13, 0.4f}, {B, 10, 3.4f}, {B, 13, 3.4f},
        {B, 9, 1}, {N, 0, 0},  {N, 8, 0},     {N, 11, 0},    {N, 14, 0},    {N, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " layer " << c.layer);
        Velmora_GameConfig::Mode = c.mode;
        engine::Rigidbody* body = freeBody(Vec3(1, 0, 0), 0);
        body->gameObject().setLayer(c.layer);
        // The speed along z tells the outcomes apart: a pulled body loses it, because the field
        // replaces the velocity instead of adding to it, while an ignored body keeps all 7.
        body->setVelocity(Vec3(0, 0, 7));
        field->onTriggerStay(colliderOf(body));
        const Vec3 expected = c.multiplier > 0 ? Vec3(-0.4f * c.multiplier, 0, 0) : Vec3(0, 0, 7);
        EXPECT_NEAR(body->velocity().x, expected.x, 1e-5f);
        EXPECT_NEAR(body->velocity().z, expected.z, 1e-5f);
    }
}

TEST_F(GravityFieldTest, ASaveBrickInNormalModeStaysPutUntilSomethingFreesIt) {
    engine::Rigidbody* body = brick(int(Velmora_Layers::SaveBrick), Vec3(0.5f, 0, 0), 0.1f);
    const Vec3 start = body->position();
    engine.simulate(0.5);  // inside the field: entered and stayed, but kinematic
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->position(), start);

    body->setKinematic(false);  // as the gravity detector does
    body->gameObject().setLayer(int(Velmora_Layers::SaveFallen));
    engine.simulate(0.1);
    EXPECT_LT(body->position().x, start.x);  // drawn towards the centre
}

TEST_F(GravityFieldTest, PhysicsStepsFreeAKillBrickAndDrawItTowardsTheCentre) {
    engine::Rigidbody* body = brick(int(Velmora_Layers::KillBrick), Vec3(0.8f, 0, 0.4f), 0.1f);
    // Height is left out because the brick also falls, which would change a full distance without
    // any sideways pull.
    auto horizontal = [&] {
        return glm::length(Vec3(body->position().x - 2, 0, body->position().z - 3));
    };
    const float start = horizontal();
    engine.simulate(0.1);
    EXPECT_FALSE(body->isKinematic());
    engine.simulate(0.5);
    EXPECT_LT(horizontal(), start - 0.1f);
}

TEST_F(GravityFieldTest, AnObjectWithoutARigidBodyIsReportedAndSkipped) {
    engine::GameObject* o = engine.scene().createObject("bodiless");
    o->setLayer(int(Velmora_Layers::KillBrick));
    auto* collider = o->addComponent<engine::BoxCollider>();
    engine::LogCapture log;
    // Both callbacks get a collider with no body behind it. Following a null body would crash, so
    // getting past these calls is part of the check.
    field->onTriggerEnter(*collider);
    field->onTriggerStay(*collider);
    EXPECT_TRUE(log.contains("'bodiless' on layer 9 has no rigid body"));
}

}  // namespace
