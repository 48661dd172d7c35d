// Renderer data without a GPU: built-in mesh sizes and winding, camera conversions in the
// left-handed world, material offsets, particle simulation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"

using namespace engine;

namespace {

// Checks renderer data by calculation alone, with no window: the geometry of built-in meshes,
// camera projections, texture offsets of materials and particles stepped through time. The camera
// tests share a fixture that sets a screen of 1000 by 2000, so the aspect is 0.5, and builds
// cameras that are not marked main. The particle tests make their own engine, start a system with
// play() and move time forward by fixed amounts with simulate().
void expectVec(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(RenderMeshes, BuiltInsAreOneUnitCentredAtTheOrigin) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        Vec3 min, max;
    };
    // The ring's outer radius of 0.5 and height of 1 give it the same unit box as the solids; the
    // plane is flat in y and the quad flat in z.
    const Case cases[] = {
        {"cube", Mesh::cube(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", Mesh::sphere(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", Mesh::cylinder(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cone", Mesh::cone(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"pyramid", Mesh::pyramid(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"plane", Mesh::plane(), {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {"quad", Mesh::quad(), {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"ring", Mesh::ring(0.3f, 0.5f, 1), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectVec(c.mesh->bounds().min, c.min, 2e-3f);
        expectVec(c.mesh->bounds().max, c.max, 2e-3f);
        EXPECT_EQ(c.mesh->normals.size(), c.mesh->positions.size());
        EXPECT_EQ(c.mesh->uvs.size(), c.mesh->positions.size());
        EXPECT_EQ(c.mesh->indices.size() % 3, 0u);
    }
}

TEST(RenderMeshes, TrianglesFaceOutwardsClockwiseFromTheFront) {
    // Every triangle's cross(b - a, c - a) points away from the centre of a closed built-in.
    for (const auto& mesh :
         {Mesh::cube(), Mesh::sphere(), Mesh::cylinder(), Mesh::cone(), Mesh::pyramid()}) {
        SCOPED_TRACE(mesh->name);
        int inward = 0;
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            const Vec3 a = mesh->positions[mesh->indices[i]],
                       b = mesh->positions[mesh->indices[i + 1]],
                       c = mesh->positions[mesh->indices[i + 2]];
            const Vec3 n = glm::cross(b - a, c - a);
            // A triangle of almost no area has no usable direction. For the others the sign test
            // works because these shapes are convex around the origin: the vector to the
            // triangle's middle points outwards, so a normal against it gives a negative dot
            // product.
            if (glm::length(n) < 1e-9f) continue;
            if (glm::dot(n, (a + b + c) / 3.0f) < 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    // The quad faces -z, towards a camera looking along +z.
    const auto& q = *Mesh::quad();
    const Vec3 n = glm::cross(q.positions[q.indices[1]] - q.positions[q.indices[0]],
                              q.positions[q.indices[2]] - q.positions[q.indices[0]]);
    EXPECT_LT(n.z, 0);
}

TEST(RenderMeshes, MeshesFromCodeGetNormalsAndBounds) {
    // No normals are passed in, so they are worked out from the winding: (0, 1, 0) x (1, 0, 0) =
    // (0, 0, -1).
    auto m = Mesh::create({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {}, {}, {0, 1, 2});
    ASSERT_EQ(m->normals.size(), 3u);
    expectVec(m->normals[0], {0, 0, -1});
    expectVec(m->bounds().max, {1, 1, 0});
    const auto v = m->version();
    m->positions[2] = {2, 0, 0};
    // Writing to positions goes past the mesh, so markModified() has to follow; it raises the
    // version, and the bounds then reach x = 2.
    m->markModified();
    EXPECT_GT(m->version(), v);
    expectVec(m->bounds().max, {2, 1, 0});
}

class CameraMath : public ::testing::Test {
protected:
    // Screen is shared static state. The engine member is constructed before SetUp runs, so this
    // size is the one in force when a test starts.
    void SetUp() override { Screen::set(1000, 2000, {0, 0, 1000, 2000}); }
    Camera* camera(Vec3 pos, Vec3 target) {
        auto* go = engine.scene().createObject("cam");
        go->transform().setPosition(pos);
        go->transform().lookAt(target);
        return go->addComponent<Camera>();
    }
    Engine engine;
};

TEST_F(CameraMath, PositiveXIsOnTheRightOfACameraBehindAndAbove) {
    Camera* c = camera({0, 5, -5}, {0, 0, 0});
    const Vec3 origin = c->worldToViewportPoint({0, 0, 0});
    EXPECT_NEAR(origin.x, 0.5f, 1e-4f);
    EXPECT_NEAR(origin.y, 0.5f, 1e-4f);
    // z is the depth in world units, here the whole distance sqrt(25 + 25) = 7.07.
    EXPECT_NEAR(origin.z, std::sqrt(50.0f), 1e-3f);
    EXPECT_GT(c->worldToViewportPoint({1, 0, 0}).x, 0.5f);
    EXPECT_GT(c->worldToViewportPoint({0, 0, 1}).y, 0.5f);  // farther is higher on the screen
}

TEST_F(CameraMath, ViewportToWorldAndBackRoundTrip) {
    Camera* c = camera({1, 8, -6}, {0, 0, 2});
    c->fieldOfView = 40;
    for (Vec3 v : {Vec3(0.5f, 0.5f, 10), Vec3(0, 0, 3), Vec3(1, 1, 20), Vec3(0.25f, 0.8f, 7)}) {
        const Vec3 w = c->viewportToWorldPoint(v);
        expectVec(c->worldToViewportPoint(w), v, 1e-3f);
    }
    // The viewport's top edge at depth d is d tan(fov / 2) above the centre.
    const Camera* straight = camera({0, 0, 0}, {0, 0, 1});
    const Vec3 top = straight->viewportToWorldPoint({0.5f, 1, 10});
    // 30 is half of the default vertical field of view of 60, so the top is 10 x 0.577 = 5.77 up.
    // The width follows from the aspect and is half of that, 2.89.
    EXPECT_NEAR(top.y, 10 * std::tan(glm::radians(30.0f)), 1e-3f);
    const Vec3 right = straight->viewportToWorldPoint({1, 0.5f, 10});
    EXPECT_NEAR(right.x, 10 * std::tan(glm::radians(30.0f)) * 0.5f, 1e-3f);  // aspect 1 : 2
}

TEST_F(CameraMath, ScreenPointToRayPassesThroughTheWorldPointUnderThePixel) {
    Camera* c = camera({0, 10, -10}, {0, 0, 0});
    const Vec3 target{2, 0, 3};
    const Vec3 s = c->worldToScreenPoint(target);
    const Ray r = c->screenPointToRay(s);
    // Solves origin.y + t direction.y = 0. The camera looks down, so direction.y is not zero here.
    const float t = -r.origin.y / r.direction.y;  // hits the ground plane
    expectVec(r.getPoint(t), target, 2e-3f);
    EXPECT_NEAR(glm::length(r.direction), 1, 1e-5f);
}

TEST_F(CameraMath, MainPrefersTheCameraMarkedMain) {
    Camera* a = camera({0, 0, 0}, {0, 0, 1});
    Camera* b = camera({0, 0, 0}, {0, 0, 1});
    // With no camera marked, the first one created is used. A marked camera takes over, but while
    // its object is inactive the choice falls back to a.
    EXPECT_EQ(Camera::main(), a);
    b->isMainCamera = true;
    EXPECT_EQ(Camera::main(), b);
    b->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), a);
}

TEST(RenderMaterials, MainTexOffsetIsTheMainTextureOffset) {
    auto m = Material::create({1, 0, 0, 1});
    m->setTextureOffset("_MainTex", {0.25f, -0.37f});
    EXPECT_EQ(m->mainTextureOffset(), Vec2(0.25f, -0.37f));
    m->setMainTextureOffset({0.1f, 0.2f});
    EXPECT_EQ(m->getTextureOffset("_MainTex"), Vec2(0.1f, 0.2f));
    m->setTextureOffset("_Other", {3, 4});
    EXPECT_EQ(m->getTextureOffset("_Other"), Vec2(3, 4));
    EXPECT_EQ(m->mainTextureOffset(), Vec2(0.1f, 0.2f));
    EXPECT_EQ(m->getTextureScale("_MainTex"), Vec2(1, 1));
}

TEST(RenderParticles, ABurstFliesFallsFadesAndEnds) {
    Engine engine;
    auto* go = engine.scene().createObject("splash");
    go->transform().setPosition({0, 1, 0});
    auto* ps = go->addComponent<ParticleSystem>();
    ps->burstCount = 50;
    // Equal ends of a range leave no spread, so the particles live exactly 1 second: at 0.5 the
    // alpha is half way from 1 to 0, and at 1.1 they are gone and the system stops by itself.
    ps->startLifetime = {1, 1};
    ps->startSpeed = {2, 2};
    ps->gravityModifier = 1;
    ps->shape = ParticleShape::Cone;
    ps->endColor = {1, 1, 1, 0};
    ps->setSeed(3);
    EXPECT_FALSE(ps->isPlaying());
    ps->play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 50);
    for (const auto& p : ps->particles()) EXPECT_GT(p.velocity.y, 0);  // the cone opens upwards
    engine.simulate(0.5);
    EXPECT_EQ(ps->particleCount(), 50);
    float meanAlpha = 0;
    for (const auto& p : ps->particles()) meanAlpha += ps->colorOf(p).a / 50;
    EXPECT_NEAR(meanAlpha, 0.5f, 0.05f);
    engine.simulate(0.6);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(RenderParticles, LoopingEmitsUntilStoppedAndLocalSpaceFollowsTheObject) {
    Engine engine;
    auto* go = engine.scene().createObject("sparkles");
    auto* ps = go->addComponent<ParticleSystem>();
    ps->loop = true;
    ps->duration = 0.5f;
    ps->burstCount = 0;
    ps->rateOverTime = 20;
    ps->startSpeed = {0, 0};
    ps->startLifetime = {5, 5};
    ps->simulationSpace = SimulationSpace::Local;
    ps->play();
    engine.simulate(1.0);
    // 20 per second for 1 second, give or take 2. The time covers two durations of 0.5, so a count
    // of about 10 would mean that looping had failed.
    EXPECT_NEAR(ps->particleCount(), 20, 2);
    go->transform().setPosition({10, 0, 0});
    for (const auto& p : ps->particles())
        EXPECT_NEAR(ps->worldPosition(p).x, 10 + p.position.x, 1e-4f);
    ps->stop();
    // Lives of 5 seconds outlast the 1.5 simulated, so none dies and a changed count would mean
    // new particles.
    const int n = ps->particleCount();
    engine.simulate(0.5);
    EXPECT_EQ(ps->particleCount(), n);
    ps->stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
