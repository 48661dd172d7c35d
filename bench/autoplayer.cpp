// The autoplayer's costs: planning the hole's way over a crowded platform (the first plan builds
// the platform's grid, later ones reuse it), and judging shipped levels with velmora --autoplay's
// own runner: levels verified per minute of machine time and game seconds per real second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "game/tools/autoplay_run.h"
#include "game/tools/hole_planner.h"
#include "scenes/game_scene.h"

namespace {

// A late level's crowd: 45 Kill objects in rows ahead of the hole, 10 Save objects among them.
Velmora_PlatformView crowd() {
    Velmora_PlatformView v;
    v.hole = {0, -1.9f};
    v.holeRadius = 0.272f;
    v.limitMin = {-1.008f, -2.128f};
    v.limitMax = {1.008f, 2.128f};
    for (int i = 0; i < 45; ++i) {
        Velmora_PlatformView::Target t;
        t.id = std::uint64_t(i + 1);
        t.centre = {-0.9f + 0.225f * float(i % 9), -0.3f + 0.5f * float(i / 9)};
        t.footprint.addCircle(t.centre, 0.09f);
        v.kills.push_back(t);
    }
    for (int i = 0; i < 10; ++i) {
        Velmora_Footprint f;
        const engine::Vec2 at(-0.8f + 0.4f * float(i % 5), 0.0f + 1.0f * float(i / 5) + 0.25f);
        if (i % 2)
            f.addCircle(at, 0.11f);
        else
            f.addRectangle(at, {0.1f, 0.1f}, 0.5f);
        v.saves.push_back(f);
    }
    return v;
}

void BM_PlanFirstOnAPlatform(benchmark::State& state) {
    const Velmora_PlatformView v = crowd();
    for (auto _ : state) {
        Velmora_HolePlanner planner;
        benchmark::DoNotOptimize(planner.plan(v));
    }
}
BENCHMARK(BM_PlanFirstOnAPlatform)->Unit(benchmark::kMicrosecond);

void BM_Replan(benchmark::State& state) {
    Velmora_PlatformView v = crowd();
    Velmora_HolePlanner planner;
    std::uint64_t aim = planner.plan(v).target;
    int step = 0;
    for (auto _ : state) {
        // The hole wanders over the platform as it would between replans.
        v.hole = {0.9f * std::sin(0.37f * float(step)), -1.9f + 3.8f * float(step % 50) / 50};
        ++step;
        aim = planner.plan(v, aim).target;
    }
}
BENCHMARK(BM_Replan)->Unit(benchmark::kMicrosecond);

// Judging shipped levels as the CI check does: an early, a middle and the slowest late ones.
void BM_AutoplayShippedLevels(benchmark::State& state) {
    engine::Assets::setRoot(VELMORA_ASSETS_DIR);
    engine::Screen::set(1080, 2340, {0, 0, 1080, 2340});
    Velmora_AutoplayRun run(
        [](std::uint64_t seed) {
            auto e = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(),
                                                      engine::Engine::Options{":memory:", seed});
            e->scenes().add("Game", 1, scenes::buildGame);
            return e;
        },
        1);
    const char* levels[] = {"12", "88", "150", "172", "185"};
    double gameSeconds = 0, realSeconds = 0, slowest = 0;
    int played = 0, won = 0;
    for (auto _ : state) {
        for (const char* name : levels) {
            const auto start = std::chrono::steady_clock::now();
            const auto r = run.play(name);
            const double real =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            realSeconds += real;
            slowest = std::max(slowest, real);
            gameSeconds += r.seconds;
            won += r.won;
            ++played;
        }
    }
    state.counters["levels_per_minute"] = played * 60.0 / realSeconds;
    state.counters["game_s_per_real_s"] = gameSeconds / realSeconds;
    state.counters["slowest_level_real_s"] = slowest;
    state.counters["won"] = double(won) / played;
}
BENCHMARK(BM_AutoplayShippedLevels)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
