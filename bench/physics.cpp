// Physics step costs: 300 dynamic boxes settling on a platform, 300 kinematic bricks at rest, and
// the engine's wrapper against a bare Bullet world stepping the same boxes in the same run.
// Targets: settling <= 1.5 ms a step, bricks at rest <= 0.1 ms a step, wrapper / bare <= 1.15.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_reference_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

using namespace engine;

namespace {

constexpr int kBoxes = 300;
constexpr float kStep = 0.02f;
constexpr float kBrick = 0.5f;  // edge of a box
const Vec3 kPlatformSize{30, 1, 30};
const Vec3 kPlatformCenter{0, -0.5f, 0};  // top at y = 0

struct Placement {
    Vec3 position;
    Quat rotation;
};

// Two layers of 150 boxes, turned about Y by varying amounts and dropped a little above the
// platform, so that the upper layer lands on the lower one and much of it topples.
std::vector<Placement> droppedBoxes() {
    std::vector<Placement> out;
    for (int i = 0; i < kBoxes; ++i) {
        const int layer = i / 150, cell = i % 150;
        const float x = -7.0f + static_cast<float>(cell % 15);
        const float z = -4.5f + static_cast<float>(cell / 15);
        const float y = 0.6f + 0.8f * static_cast<float>(layer);
        const float yaw = static_cast<float>((i * 37) % 90);
        const float tilt = layer == 1 ? static_cast<float>((i * 13) % 20) : 0.0f;
        out.push_back({{x, y, z}, eulerDegrees({tilt, yaw, 0})});
    }
    return out;
}

// 300 bricks standing on the platform, apart from each other, as a level's bricks wait.
std::vector<Placement> standingBricks() {
    std::vector<Placement> out;
    for (int i = 0; i < kBoxes; ++i)
        out.push_back(
            {{-10.0f + static_cast<float>(i % 20), kBrick / 2, -7.0f + static_cast<float>(i / 20)},
             eulerDegrees({0, static_cast<float>((i * 29) % 90), 0})});
    return out;
}

void buildScene(Scene& scene, const std::vector<Placement>& boxes, bool kinematic) {
    GameObject* platform = scene.createObject("platform");
    platform->transform().setPosition(kPlatformCenter);
    platform->addComponent<BoxCollider>()->setSize(kPlatformSize);
    for (const Placement& p : boxes) {
        GameObject* o = scene.createObject("box");
        o->transform().setPositionAndRotation(p.position, p.rotation);
        o->addComponent<BoxCollider>()->setSize(Vec3(kBrick));
        o->addComponent<Rigidbody>()->setKinematic(kinematic);
    }
    PhysicsWorld::instance().syncTransforms();  // builds the bodies outside the timed steps
}

// The bare world gets the boxes exactly as the engine's transforms hold them.
void buildReference(BulletReferenceWorld& world, const Scene& scene) {
    const auto& objects = scene.roots();
    world.addBox(kPlatformSize, objects[0]->transform().position(),
                 objects[0]->transform().rotation(), 0);
    for (std::size_t i = 1; i < objects.size(); ++i)
        world.addBox(Vec3(kBrick), objects[i]->transform().position(),
                     objects[i]->transform().rotation(), 1);
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_DynamicBoxesSettling(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& physics = PhysicsWorld::instance();
    buildScene(engine.scene(), droppedBoxes(), false);
    double slowest = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        physics.fixedStep(kStep);
        slowest = std::max(slowest, seconds(std::chrono::steady_clock::now() - t0));
    }
    state.counters["slowest_step_ms"] = slowest * 1e3;
    state.counters["awake_at_end"] = physics.awakeBodyCount();
}
// 150 steps: 3 s of simulated time, from the drop until the heap has settled.
BENCHMARK(BM_DynamicBoxesSettling)->Iterations(150)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_KinematicBricksAtRest(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& physics = PhysicsWorld::instance();
    buildScene(engine.scene(), standingBricks(), true);
    for (int i = 0; i < 150; ++i) physics.fixedStep(kStep);  // long enough for them to sleep
    for (auto _ : state) physics.fixedStep(kStep);
    state.counters["awake"] = physics.awakeBodyCount();
}
BENCHMARK(BM_KinematicBricksAtRest)
    ->Iterations(2000)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

// The same 300 boxes settling, stepped by the engine's PhysicsWorld (components, transform
// write-back, trigger scan) and by a bare Bullet world, alternately within each iteration.
void BM_WrapperVsBareBullet(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& physics = PhysicsWorld::instance();
    buildScene(engine.scene(), droppedBoxes(), false);
    BulletReferenceWorld bare;
    buildReference(bare, engine.scene());
    double wrapper = 0, reference = 0;
    bool wrapperFirst = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            const auto t0 = std::chrono::steady_clock::now();
            if (pass == 0 ? wrapperFirst : !wrapperFirst)
                physics.fixedStep(kStep), wrapper += seconds(std::chrono::steady_clock::now() - t0);
            else
                bare.step(kStep), reference += seconds(std::chrono::steady_clock::now() - t0);
        }
        wrapperFirst = !wrapperFirst;
    }
    // Both simulated the same boxes identically: the wrapper adds bookkeeping, not physics.
    float divergence = 0;
    const auto objects = engine.scene().roots();
    for (int i = 0; i < kBoxes; ++i)
        divergence = std::max(divergence, glm::distance(objects[i + 1]->transform().position(),
                                                        bare.position(i + 1)));
    const double steps = static_cast<double>(state.iterations());
    state.counters["wrapper_ms"] = wrapper / steps * 1e3;
    state.counters["bare_ms"] = reference / steps * 1e3;
    state.counters["ratio"] = wrapper / reference;
    state.counters["divergence_m"] = divergence;
    std::printf(
        "wrapper %.3f ms/step, bare Bullet %.3f ms/step, ratio %.3f (target <= 1.15), divergence "
        "%.2g m\n",
        wrapper / steps * 1e3, reference / steps * 1e3, wrapper / reference, divergence);
}
BENCHMARK(BM_WrapperVsBareBullet)->Iterations(150)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
