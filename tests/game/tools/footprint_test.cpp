// Footprints of objects as they stand: turned boxes, scaled spheres and cylinders, shapes made of
// several colliders, triggers left out, and a toppled object held by a circle around it.
#include "game/tools/footprint.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/cylinder_collider.h"
#include "engine/physics/sphere_collider.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Measures footprints on the ground plane, where a Vec2 holds world x and z and height is dropped.
// A footprint is either put together by hand from circles and rectangles or read from an object's
// colliders with of. It is then asked for the distance from a point to its nearest part, which is
// 0 inside. The object tests place, scale and turn an object first, add its colliders and only
// then take the footprint.
TEST(FootprintTest, CirclesAndTurnedRectanglesMeasureFromTheirEdge) {
    Velmora_Footprint f;
    f.addCircle({2, 0}, 0.5f);
    f.addRectangle({0, 0}, {0.4f, 0.1f}, glm::radians(90.0f));  // long along z once turned
    struct Case {
        Vec2 p;
        float distance;
    };
    // The turned rectangle reaches 0.1 to each side in x and 0.4 in z. So (0, 0.6) lies 0.2 past
    // its end, and (0.4, 0.7) is 0.3 away from the corner (0.1, 0.4) in both directions.
    const Case cases[] = {
        {{2, 0}, 0},                             // inside the circle
        {{3, 0}, 0.5f},                          // beyond its edge
        {{0, 0.3f}, 0},                          // inside the turned rectangle's length
        {{0, 0.6f}, 0.2f},                       // past its end
        {{0.3f, 0}, 0.2f},                       // beside it
        {{0.4f, 0.7f}, std::hypot(0.3f, 0.3f)},  // off a corner
    };
    for (const Case& c : cases)
        EXPECT_NEAR(f.distanceTo(c.p), c.distance, 1e-4f) << c.p.x << "," << c.p.y;
    // Reach is the distance to the farthest point: the circle's centre is 2 away and its radius
    // adds 0.5.
    EXPECT_NEAR(f.reach({0, 0}), 2.5f, 1e-4f);
}

class FootprintOfObjects : public testing::Test {
protected:
    engine::Engine engine;
    // Angles are in degrees. The object comes without a collider, so each test adds the shape it
    // is about.
    engine::GameObject* make(Vec3 at, Vec3 scale, Vec3 euler = Vec3(0)) {
        engine::GameObject* o = engine.scene().createObject("object");
        o->transform().setPosition(at);
        o->transform().setLocalScale(scale);
        o->transform().setRotation(engine::eulerDegrees(euler));
        return o;
    }
};

TEST_F(FootprintOfObjects, ATurnedBoxIsItsRectangle) {
    engine::GameObject* box = make({1, 0.25f, 2}, {0.4f, 0.5f, 0.2f}, {0, 30, 0});
    box->addComponent<engine::BoxCollider>();
    const Velmora_Footprint f = Velmora_Footprint::of(*box);
    // The axes are read from the transform, so the check does not depend on which way a positive
    // angle turns.
    const Vec3 right = box->transform().right(), forward = box->transform().forward();
    const Vec2 centre(1, 2), x(right.x, right.z), z(forward.x, forward.z);
    EXPECT_NEAR(f.distanceTo(centre), 0, 1e-5f);
    // The box is 0.4 wide, so its edge is 0.2 from the centre and a point 0.5 out is 0.3 away.
    // Along the other axis the half is 0.1, and 0.3 out leaves 0.2.
    EXPECT_NEAR(f.distanceTo(centre + x * 0.5f), 0.3f, 1e-4f);
    EXPECT_NEAR(f.distanceTo(centre + z * 0.3f), 0.2f, 1e-4f);
    EXPECT_NEAR(f.distanceTo(centre + x * 0.19f), 0, 1e-5f);
}

TEST_F(FootprintOfObjects, ScaledRoundShapesAreCircles) {
    engine::GameObject* ball = make({0, 0.15f, 0}, Vec3(0.3f));
    // The scale applies to the radius: 0.5 times 0.3 gives 0.15.
    ball->addComponent<engine::SphereCollider>()->setRadius(0.5f);
    EXPECT_NEAR(Velmora_Footprint::of(*ball).distanceTo({1, 0}), 1 - 0.15f, 1e-4f);
    engine::GameObject* can = make({0, 0.2f, 0}, {0.4f, 0.6f, 0.5f});
    can->addComponent<engine::CylinderCollider>();
    // The ground scales are 0.4 and 0.5; half of the larger gives the radius 0.25. The height
    // scale of 0.6 plays no part.
    EXPECT_NEAR(Velmora_Footprint::of(*can).distanceTo({0, 1}), 1 - 0.25f, 1e-4f)
        << "the wider of its two ground scales";
}

TEST_F(FootprintOfObjects, ChildCollidersJoinAndTriggersAreLeftOut) {
    engine::GameObject* prop = make({0, 0, 0}, Vec3(1));
    prop->addComponent<engine::SphereCollider>()->setRadius(0.2f);
    engine::GameObject* arm = engine.scene().createObject("arm", &prop->transform());
    arm->transform().setLocalPosition({0.6f, 0, 0});
    arm->addComponent<engine::SphereCollider>()->setRadius(0.1f);
    engine::GameObject* sensor = engine.scene().createObject("sensor", &prop->transform());
    auto* trigger = sensor->addComponent<engine::SphereCollider>();
    // Large enough to cover both points measured below, so counting the trigger would turn their
    // distances into 0.
    trigger->setRadius(3);
    trigger->setTrigger(true);
    const Velmora_Footprint f = Velmora_Footprint::of(*prop);
    EXPECT_EQ(f.parts().size(), 2u);
    // The arm's edge is at 0.6 + 0.1 = 0.7, which leaves 0.3; the body's edge at 0.2 would leave
    // 0.8.
    EXPECT_NEAR(f.distanceTo({1, 0}), 0.3f, 1e-4f) << "nearest is the arm";
    EXPECT_NEAR(f.distanceTo({-1, 0}), 0.8f, 1e-4f) << "nearest is the body";
}

TEST_F(FootprintOfObjects, AToppledBoxIsHeldByACircleAroundIt) {
    engine::GameObject* box = make({0, 0.1f, 0}, {0.2f, 0.6f, 0.2f}, {90, 0, 0});  // lying along z
    box->addComponent<engine::BoxCollider>();
    const Velmora_Footprint f = Velmora_Footprint::of(*box);
    // Half the length is 0.3, so 0.29 is just inside the end. The check at 0.5 keeps the circle
    // from being far too wide.
    EXPECT_NEAR(f.distanceTo({0, 0.29f}), 0, 1e-5f) << "its whole length is inside";
    EXPECT_GT(f.distanceTo({0, 0.5f}), 0);
}

TEST_F(FootprintOfObjects, AnObjectWithoutCollidersHasNone) {
    EXPECT_TRUE(Velmora_Footprint::of(*make({0, 0, 0}, Vec3(1))).empty());
}

}  // namespace
