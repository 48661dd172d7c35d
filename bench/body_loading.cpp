// Loading a scene's bodies: N kinematic bricks laid out as a long chain of platforms (rows of
// bricks one behind the other along z), created and handed to the physics world in one load.
// Adding N bodies must cost O(N): the time per body should stay flat from 1,000 to 10,000.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_config.h"
#include "scenes/game_scene.h"

using namespace engine;

namespace {

void BM_LoadBodies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Engine engine;
        Scene& scene = engine.scene();
        for (int i = 0; i < n; ++i) {
            GameObject* o = scene.createObject("brick");
            // Ten bricks across a platform, platforms 6 m apart along the chain.
            o->transform().setPosition({static_cast<float>(i % 10) - 4.5f, 0.25f,
                                        6.0f * static_cast<float>(i / 10) + 0.1f * float(i % 3)});
            o->addComponent<BoxCollider>()->setSize(Vec3(0.5f));
            o->addComponent<Rigidbody>()->setKinematic(true);
        }
        // The load and the first steps after it, in which Bullet sorts the new bodies into its
        // set of bodies at rest.
        const auto t0 = std::chrono::steady_clock::now();
        PhysicsWorld::instance().syncTransforms();
        for (int step = 0; step < 3; ++step) PhysicsWorld::instance().fixedStep(0.02f);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(PhysicsWorld::instance().bodyCount());
    }
    state.counters["us_per_body"] = benchmark::Counter(
        static_cast<double>(n),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_LoadBodies)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The case that showed it: the game scene loading a chain of N level names (the shipped levels
// 1 to 200 over and over) up to its first frame. Only the platforms around the first level are
// built, so the load (and the objects counter) is the same for every N.
void BM_LoadChain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string chain;
    for (int i = 0; i < n; ++i) chain += (i ? "," : "") + std::to_string(i % 200 + 1);
    for (auto _ : state) {
        Engine engine;
        engine.scenes().add("Game", 1, scenes::buildGame);
        Velmora_GameConfig::CSV = chain;
        Velmora_GameConfig::LevelIndex = 0;
        const auto t0 = std::chrono::steady_clock::now();
        engine.scenes().loadNow(engine.scene(), "Game");
        engine.frame();  // the chain is built before the first frame, its bodies in the first step
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        state.counters["objects"] = double(engine.scene().objectCount());
    }
    Velmora_GameConfig::CSV.clear();
}
BENCHMARK(BM_LoadChain)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
