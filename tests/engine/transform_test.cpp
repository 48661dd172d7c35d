// Transform math: world from local through parents, re-parenting, rotation about a point, Euler.
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {

// Compares each axis on its own with an absolute tolerance, so one failing call can report all
// three. A failure is reported at these lines, not at the caller's.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    // Bound from engine, so it must stay declared after it: members initialise in declaration
    // order.
    Scene& scene = engine.scene();
};

TEST_F(TransformTest, WorldPlacementComposesThroughParents) {
    Transform& parent = scene.createObject("p")->transform();
    Transform& child = scene.createObject("c", &parent)->transform();
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    child.setLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0), then moved by the
    // parent's 10.
    expectNear(child.position(), {12, 0, 0});  // +z turned 90 degrees about y is +x
    expectNear(child.lossyScale(), {2, 2, 2});
    child.setPosition({10, 4, 0});
    // The reverse path: (10, 4, 0) less the parent's position is (0, 4, 0), which the turn about y
    // leaves alone and the scale halves.
    expectNear(child.localPosition(), {0, 2, 0});
    expectNear(child.forward(), {1, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
    Transform& a = scene.createObject("a")->transform();
    Transform& b = scene.createObject("b")->transform();
    a.setLocalPosition({5, 0, 0});
    a.setLocalScale({2, 2, 2});
    b.setLocalPosition({1, 1, 1});
    b.setParent(&a, true);
    expectNear(b.position(), {1, 1, 1});
    // With true the world placement stays, so the local one is recomputed: ((1, 1, 1) - (5, 0, 0))
    // / 2.
    expectNear(b.localPosition(), {-2, 0.5f, 0.5f});
    expectNear(b.localScale(), {0.5f, 0.5f, 0.5f});
    b.setParent(nullptr, false);
    // With false the local numbers stay and are now read without a parent.
    expectNear(b.position(), {-2, 0.5f, 0.5f});
    EXPECT_EQ(scene.roots().size(), 2u);
}

TEST_F(TransformTest, RotateAroundAPointAndEulerRoundTrip) {
    Transform& t = scene.createObject("t")->transform();
    t.setPosition({2, 0, 0});
    t.rotateAround({1, 0, 0}, {0, 1, 0}, 90);
    // The offset from the point, (1, 0, 0), turns to (0, 0, -1) and is added back to the point.
    expectNear(t.position(), {1, 0, -1});
    expectNear(t.eulerAngles(), {0, 90, 0}, 1e-3f);
    for (Vec3 e : {Vec3(30, 45, 60), Vec3(0, 270, 0), Vec3(350, 10, 5), Vec3(0, 0, 180)}) {
        t.setEulerAngles(e);
        // Rotations are compared, not angles, since different Euler triples can give the same
        // rotation. A quaternion and its negative also do, hence the absolute dot product.
        const Quat back = eulerDegrees(t.eulerAngles());
        EXPECT_NEAR(std::abs(glm::dot(back, t.rotation())), 1.0f, 1e-4f)
            << e.x << "," << e.y << "," << e.z;
    }
}

TEST_F(TransformTest, FindByNameAndPathAndSiblingOrder) {
    Transform& root = scene.createObject("root")->transform();
    Transform& a = scene.createObject("a", &root)->transform();
    scene.createObject("deep", &a);
    scene.createObject("b", &root);
    EXPECT_EQ(root.find("a/deep"), a.child(0));
    EXPECT_EQ(root.find("missing"), nullptr);
    EXPECT_EQ(scene.find("root/a/deep"), &a.child(0)->gameObject());
    // A bare name is found at any depth, while the path above starts at a root object.
    EXPECT_EQ(scene.find("deep"), &a.child(0)->gameObject());
    root.child(1)->setAsFirstSibling();
    EXPECT_EQ(root.child(0)->gameObject().name, "b");
    EXPECT_EQ(a.siblingIndex(), 1);
}

}  // namespace
