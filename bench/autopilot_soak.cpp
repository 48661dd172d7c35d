// The autopilot's soak: the normal game from a fresh store, played by the autoplayer, popups and
// all, as `velmora --headless --autopilot` plays it, for thousands of levels across seeds. Each
// seed runs in a process of its own (the game's statics and memory are its own), all at once.
// A level is stuck when no new level starts for 300 s of game time. Reported: levels a minute,
// levels stuck, the autoplayer's sweeps (its change of approach when a plan makes no progress),
// and the resident memory of each process after its first level and at its end.
// Target: none stuck, memory flat.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/tools/autoplayer.h"
#include "game/tools/press_on.h"
#include "scenes/scenes.h"

namespace {

constexpr double kStuckSeconds = 300;

struct SeedResult {
    long levels = 0, stuck = 0, sweeps = 0;
    double rssStartMb = 0, rssEndMb = 0;
    char stuckOn[32] = {};
};

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

SeedResult soak(std::uint64_t seed, long levels) {
    engine::Log::setEchoToStderr(false);
    engine::Screen::set(1080, 2340, {0, 0, 1080, 2340});
    engine::Engine engine(std::make_unique<engine::HeadlessPlatform>(1.0 / 60.0),
                          {":memory:", seed});
    auto player = std::make_unique<Velmora_Autoplayer>(seed, engine::Vec2(1080, 2340));
    player->pressOn(std::make_unique<Velmora_PressOn>());
    const Velmora_Autoplayer& autoplayer = *player;
    engine.addInputSource(std::move(player));
    scenes::registerAll(engine.scenes());
    engine.scenes().loadNow(engine.scene(), 0);

    SeedResult r;
    long started = 0;
    double startedAt = 0;
    engine::Ref<Velmora_GameController> watched;
    while (started <= levels) {
        engine.frame();
        Velmora_GameController* game = Velmora_GameController::instance;
        if (game && watched.get() != game) {  // a new scene: listen to its controller
            watched = game;
            auto onLevel = [&](Velmora_Level*) {
                if (++started == 1) r.rssStartMb = residentMb();
                startedAt = engine::Time::time();
            };
            game->onNewGame.add(onLevel);
            game->onNextLevel.add(onLevel);
        }
        if (started > 0 && engine::Time::time() - startedAt > kStuckSeconds) {
            r.stuck = 1;
            if (game && game->velmoraLevel)
                std::snprintf(r.stuckOn, sizeof r.stuckOn, "%s",
                              game->velmoraLevel->sourceName.c_str());
            break;
        }
    }
    r.levels = std::max(0L, started - 1);  // the last one started is not played out
    r.rssEndMb = residentMb();
    r.sweeps = autoplayer.sweeps();
    return r;
}

void BM_AutopilotSoak(benchmark::State& state) {
    const int seeds = int(state.range(0));
    const long levels = long(state.range(1));
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        std::vector<std::pair<pid_t, int>> children;
        for (int s = 1; s <= seeds; ++s) {
            int fds[2];
            if (pipe(fds) != 0) state.SkipWithError("pipe");
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const SeedResult r = soak(std::uint64_t(s), levels);
                const bool ok = write(fds[1], &r, sizeof r) == ssize_t(sizeof r);
                _exit(ok ? 0 : 1);
            }
            close(fds[1]);
            children.emplace_back(pid, fds[0]);
        }
        long total = 0, stuck = 0, sweeps = 0;
        double rssStart = 0, rssEnd = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            SeedResult r;
            const bool got = read(children[i].second, &r, sizeof r) == ssize_t(sizeof r);
            close(children[i].second);
            waitpid(children[i].first, nullptr, 0);
            if (!got) {
                state.SkipWithError("a soak process died");
                return;
            }
            std::printf(
                "seed %zu: %ld levels, %s, %ld sweeps, RSS %.1f MB after the first level, %.1f MB "
                "at the end\n",
                i + 1, r.levels,
                r.stuck ? (std::string("stuck on ") + r.stuckOn).c_str() : "none stuck", r.sweeps,
                r.rssStartMb, r.rssEndMb);
            total += r.levels;
            stuck += r.stuck;
            sweeps += r.sweeps;
            rssStart = std::max(rssStart, r.rssStartMb);
            rssEnd = std::max(rssEnd, r.rssEndMb);
        }
        const double minutes =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / 60.0;
        state.counters["levels"] = double(total);
        state.counters["stuck"] = double(stuck);
        state.counters["sweeps"] = double(sweeps);
        state.counters["levels_per_min"] = double(total) / minutes;
        state.counters["levels_per_min_per_process"] = double(total) / minutes / seeds;
        state.counters["rss_start_mb_max"] = rssStart;
        state.counters["rss_end_mb_max"] = rssEnd;
    }
}
// Ten seeds of 500 levels each: 5,000 levels.
BENCHMARK(BM_AutopilotSoak)
    ->Args({10, 500})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
