// Engine core costs: per-frame component dispatch, resuming routines, preference writes (free
// and busy store).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/prefs/preferences.h"

using namespace engine;

namespace {

struct Ticker : Component {
    int ticks = 0;
    void update() override { ++ticks; }
};

void BM_UpdateDispatch10k(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 10000; ++i) engine.scene().createObject("o")->addComponent<Ticker>();
    engine.frame();
    for (auto _ : state) engine.scene().update();
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

void BM_Resume10kRoutines(benchmark::State& state) {
    Engine engine;
    auto* host = engine.scene().createObject("host")->addComponent<Ticker>();
    auto forever = []() -> Routine {
        for (;;) co_await nextFrame();
    };
    for (int i = 0; i < 10000; ++i) host->startRoutine(forever());
    std::uint64_t frame = 1;
    for (auto _ : state) {
        ++frame;
        engine.scene().routines().resumeWaiting(frame, 0, 0);
    }
}
BENCHMARK(BM_Resume10kRoutines)->Unit(benchmark::kMicrosecond);

void BM_PreferenceWrite(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "velmora-bench-prefs.sqlite";
    std::filesystem::remove(path);
    PreferenceStore store(path.string());
    int i = 0;
    for (auto _ : state) store.setInt("level", ++i);
    std::filesystem::remove(path);
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

// A write while another connection holds a write transaction: appended to the side journal and
// kept for later (the retries back off, so most writes do not even try the store), never a wait
// for the busy time-out.
void BM_PreferenceWriteWhileBusy(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "velmora-bench-prefs-busy.sqlite";
    std::filesystem::remove(path);
    {
        PreferenceStore store(path.string());
        store.setInt("level", 0);
        sqlite3* other = nullptr;
        sqlite3_open(path.c_str(), &other);
        sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET ival = -1;", nullptr, nullptr,
                     nullptr);
        int i = 0;
        for (auto _ : state) store.setInt("level", ++i);
        state.counters["kept"] = static_cast<double>(store.pendingWrites());
        sqlite3_close(other);  // rolls back: the store writes what it kept when it closes
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PreferenceWriteWhileBusy)->Unit(benchmark::kMicrosecond);

// A read while the store is busy and holds many kept writes (a long run beside another program,
// or a big journal left over): the writes are indexed by key, so a read costs the same whatever
// the count of writes to other keys.
void BM_PreferenceReadWhileManyKept(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "velmora-bench-prefs-kept.sqlite";
    std::filesystem::remove(path);
    {
        PreferenceStore store(path.string());
        store.setInt("level", 0);
        sqlite3* other = nullptr;
        sqlite3_open(path.c_str(), &other);
        sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        PreferenceStore::Options kept;
        kept.journal = false;  // held in memory: the count, not the disk, is measured
        kept.closeWaitMs = 0;
        PreferenceStore busy(path.string(), kept);
        for (int i = 0; i < state.range(0); ++i) busy.addInt("key " + std::to_string(i % 64), 1);
        busy.raiseInt("level", 3);
        for (auto _ : state) benchmark::DoNotOptimize(busy.getInt("level"));
        state.counters["kept"] = static_cast<double>(busy.pendingWrites());
        sqlite3_close(other);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PreferenceReadWhileManyKept)->Arg(1000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace
