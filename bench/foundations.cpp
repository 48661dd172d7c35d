// Costs of the game's foundations: stepping many moves, cached hex colours, pool round trips.
// Allocations are counted by replacing the global operator new in this program.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/common/cheap_math.h"
#include "game/hole/drop.h"
#include "game/hole/pool.h"
#include "game/hole/pool_controller.h"
#include "game/hole/pool_extentions.h"
#include "game/motion/color_manager.h"
#include "game/motion/move.h"
#include "game/motion/moves.h"

namespace {
std::atomic<long long> g_allocations{0};

// Out of line so that the compiler does not pair an inlined free() with a new-expression.
[[gnu::noinline]] void release(void* p) noexcept {
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {

// 1,000 moves on 1,000 objects, each long enough never to finish while measured.
struct ThousandMoves {
    engine::Engine engine;
    std::vector<std::shared_ptr<Velmora_Move>> moves;
    ThousandMoves() {
        engine.scene().createObject("moves")->addComponent<Velmora_Moves>();
        engine.runFrames(1);
        for (int i = 0; i < 1000; ++i) {
            engine::GameObject* o = engine.scene().createObject("o");
            auto m = Velmora_Move::create(o);
            m->VelmoraMoveType = i % 2 ? Velmora_MoveType::WORLD : Velmora_MoveType::LOCAL;
            m->obj.endPosition = m->obj.endLocalPosition = {float(i), 1, 2};
            m->obj.endScale = engine::Vec3(2);
            m->animTime = 1e6f;
            m->run();
            moves.push_back(std::move(m));
        }
    }
};

// The routine pass alone: what 1,000 moves add to a frame.
void BM_ThousandMovesRoutineStep(benchmark::State& state) {
    ThousandMoves s;
    auto& routines = s.engine.scene().routines();
    std::uint64_t frame = routines.frame();
    double t = routines.gameTime();
    for (auto _ : state) {
        ++frame;
        t += 1.0 / 60.0;
        routines.resumeWaiting(frame, t, t);
    }
    state.counters["moves_running"] = double(routines.count());
}
BENCHMARK(BM_ThousandMovesRoutineStep)->Unit(benchmark::kMillisecond);

// A whole headless frame with the 1,000 moves running.
void BM_ThousandMovesWholeFrame(benchmark::State& state) {
    ThousandMoves s;
    for (auto _ : state) s.engine.frame();
    state.counters["moves_running"] = double(s.engine.scene().routines().count());
}
BENCHMARK(BM_ThousandMovesWholeFrame)->Unit(benchmark::kMillisecond);

void BM_ColorHexCached(benchmark::State& state) {
    engine::Engine engine;
    Velmora_ColorManager::colorCache.reset();
    Velmora_ColorManager::Color("ff1c7d");
    for (auto _ : state) benchmark::DoNotOptimize(Velmora_ColorManager::Color("ff1c7d"));
}
BENCHMARK(BM_ColorHexCached);

// A text with "#" is never a key (entries are stored without it), so it is parsed every time.
void BM_ColorHexWithHash(benchmark::State& state) {
    engine::Engine engine;
    Velmora_ColorManager::colorCache.reset();
    for (auto _ : state) benchmark::DoNotOptimize(Velmora_ColorManager::Color("#ff1c7d"));
}
BENCHMARK(BM_ColorHexWithHash);

void BM_CheapSin(benchmark::State& state) {
    Velmora_CheapMath::Init();
    float a = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Velmora_CheapMath::Sin(a));
        a += 0.001f;
        if (a >= 6.28f) a = 0;
    }
}
BENCHMARK(BM_CheapSin);

// A splash's round trip: taken, parented to the hole and scaled, handed back.
void BM_PoolGetReturn(benchmark::State& state) {
    engine::Engine engine;
    engine.scene().createObject("pools")->addComponent<Velmora_PoolController>();
    engine::GameObject* hole = engine.scene().createObject("hole");
    Velmora_Pool pool(engine::Template("splash", [](engine::GameObject&) {}));
    pool.max = 20;
    for (int warm = 0; warm < 2; ++warm) {
        std::vector<Velmora_Drop*> out;
        while (Velmora_Drop* d = pool.get()) out.push_back(d);
        for (Velmora_Drop* d : out) {
            d->transform().setParent(&hole->transform());
            Velmora_PoolExtentions::returnPool(&d->gameObject());
        }
    }
    const long long before = g_allocations.load();
    long long pairs = 0;
    for (auto _ : state) {
        Velmora_Drop* d = pool.get();
        d->transform().setParent(&hole->transform(), true);
        d->transform().setLocalScale(engine::Vec3(0.5f));
        Velmora_PoolExtentions::returnPool(&d->gameObject());
        ++pairs;
    }
    state.counters["allocations"] = double(g_allocations.load() - before);
    state.counters["pairs"] = double(pairs);
}
BENCHMARK(BM_PoolGetReturn);

}  // namespace
