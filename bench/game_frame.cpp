// The playable core's costs on the real Game scene: one frame (logic and physics) on a level of
// 300 objects with the hole among them, the same on a chain of 10,000 names, and building a
// two-platform chain of 300 objects each.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "scenes/game_scene.h"

namespace {

// 300 small objects on a 20 x 15 grid over the platform, a third of them around the hole's start.
std::string denseLevel() {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        const float x = -2.7f + 0.285f * float(i % 20);
        const float z = -4.9f + 0.72f * float(i / 20);
        text += fmt::format("{},0.22@0.22@0.22,{:.3f}@0.11@{:.3f},{},{};", "BSCP"[i % 4], x, z,
                            (i * 37) % 90, i % 9 == 0 ? 1 : 0);
    }
    return text;
}

struct BenchGame {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / fmt::format("velmora-bench-{}", ::getpid());
    engine::Engine engine;
    BenchGame() {
        std::filesystem::create_directories(root / "Levels");
        std::ofstream(root / "Levels" / "dense.txt") << denseLevel();
        engine::Assets::setRoot(root.string());
        engine.scenes().add("Game", 1, scenes::buildGame);
    }
    ~BenchGame() { std::filesystem::remove_all(root); }
    void load(const char* chain) {
        Velmora_GameConfig::CSV = chain;
        Velmora_GameConfig::LevelIndex = 0;
        engine.scenes().loadNow(engine.scene(), "Game");
    }
};

void BM_GameFrame300Objects(benchmark::State& state) {
    BenchGame game;
    // The scenery theme (0 default .. 4 city): its props and their components run every frame.
    engine::Prefs::setInt("theme_key", int(state.range(0)));
    game.load("dense");
    game.engine.runFrames(120);  // the level is up and the objects near the hole are moving
    for (auto _ : state) game.engine.frame();
    state.counters["objects"] = double(game.engine.scene().objectCount());
}
BENCHMARK(BM_GameFrame300Objects)
    ->ArgName("theme")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

// A frame on the first level of a chain of N names: only the platforms around the level in play
// exist, so 10,000 names cost a frame what 2 do.
void BM_GameFrameLongChain(benchmark::State& state) {
    BenchGame game;
    std::string chain = "dense";
    for (int i = 1; i < state.range(0); ++i) chain += ",dense";
    game.load(chain.c_str());
    game.engine.runFrames(120);
    for (auto _ : state) game.engine.frame();
    state.counters["objects"] = double(game.engine.scene().objectCount());
}
BENCHMARK(BM_GameFrameLongChain)
    ->ArgName("names")
    ->Arg(2)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

void BM_HeadlessSpeedOverRealTime(benchmark::State& state) {
    BenchGame game;
    game.load("dense");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        game.engine.runFrames(60);  // one second of game time
        const double real =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["times_real_time"] = 1.0 / real;
    }
}
BENCHMARK(BM_HeadlessSpeedOverRealTime)->Unit(benchmark::kMillisecond)->Iterations(10);

// The game as shipped: the densest chain of the catalogue, from the real assets.
void BM_HeadlessSpeedShippedChain(benchmark::State& state) {
    BenchGame game;
    engine::Assets::setRoot(VELMORA_ASSETS_DIR);
    game.load("198,199");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        game.engine.runFrames(60);
        const double real =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["times_real_time"] = 1.0 / real;
    }
}
BENCHMARK(BM_HeadlessSpeedShippedChain)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BuildTwoPlatformChain(benchmark::State& state) {
    BenchGame game;
    game.load("dense,dense");
    game.engine.frame();
    auto* controller = Velmora_GameController::instance.get();
    for (auto _ : state) {
        state.PauseTiming();
        controller->levelNames = {"dense", "dense"};
        state.ResumeTiming();
        controller->buildLevels();
        state.PauseTiming();
        for (auto& level : controller->levels)
            if (level)
                game.engine.scene().destroyImmediate(&level->transform().parent()->gameObject());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildTwoPlatformChain)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
