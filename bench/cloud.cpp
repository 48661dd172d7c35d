// The network never costs a frame: a game frame of the real Game scene with no read pending,
// and with 100 reads pending on a server that accepts and never answers; the frames of the
// start-up fetch when the database claims a million games; the draw of distinct node numbers
// from ranges up to a billion. Also the decoding of a promotion image (which runs on the
// network thread, never on the main thread).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/unique_draw.h"
#include "game/core/game_config.h"
#include "game/services/cloud_ad_script.h"
#include "platform/cloud_database.h"
#include "platform/cloud_settings.h"
#include "platform/promo_images.h"
#include "scenes/game_scene.h"

namespace {

// Accepts connections on loopback and never answers.
class SilentServer {
public:
    SilentServer() {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(_fd, 256);
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
        _thread = std::thread([this] {
            while (!_stop) {
                pollfd p{_fd, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) _held.push_back(::accept(_fd, nullptr, nullptr));
            }
        });
    }
    ~SilentServer() {
        _stop = true;
        _thread.join();
        for (int c : _held) ::close(c);
        ::close(_fd);
    }
    int port() const { return _port; }

private:
    int _fd = -1, _port = 0;
    std::atomic<bool> _stop{false};
    std::vector<int> _held;
    std::thread _thread;
};

void gameFrame(benchmark::State& state) {
    const int pendingReads = int(state.range(0));
    engine::Engine engine;
    engine.scenes().add("Game", 1, scenes::buildGame);
    Velmora_GameConfig::CSV = "";
    Velmora_GameConfig::LevelIndex = 0;
    engine.scenes().loadNow(engine.scene(), "Game");
    engine.runFrames(120);
    SilentServer silent;
    CloudDatabase db("http://127.0.0.1:" + std::to_string(silent.port()),
                     HttpLimits{.connectTimeoutMs = 60000, .totalTimeoutMs = 600000});
    for (int i = 0; i < pendingReads; ++i) db.read("native" + std::to_string(i + 1), nullptr);
    while (pendingReads && db.pending() < std::size_t(pendingReads)) std::this_thread::yield();
    engine.runFrames(10);  // the transfers are connected and waiting
    for (auto _ : state) engine.frame();
    state.counters["pending"] = double(db.pending());
}
BENCHMARK(gameFrame)
    ->Name("BM_GameFrameWithReadsPending")
    ->Arg(0)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Distinct numbers as the cloud loader draws them: as many as it offers at most, from a range.
void BM_UniqueDraw(benchmark::State& state) {
    const int range = int(state.range(0));
    for (auto _ : state) {
        engine::UniqueDraw draw(range);
        for (int i = 0; i < CloudAdScript::MaxOffered; ++i) benchmark::DoNotOptimize(draw.next());
    }
    state.SetItemsProcessed(state.iterations() * CloudAdScript::MaxOffered);
}
BENCHMARK(BM_UniqueDraw)->Arg(20)->Arg(10'000)->Arg(1'000'000)->Arg(1'000'000'000);

// A file:// database whose counts say `count` games exist and `count` are offered (no record
// is there: each read comes back missing).
std::string countTree(long count) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velmora-bench-counts-" + std::to_string(count));
    std::filesystem::create_directories(dir / "addtype");
    std::filesystem::create_directories(dir / "adconfig");
    std::ofstream(dir / "addtype/native.json") << count;
    std::ofstream(dir / "addtype/numofads.json") << count;
    std::ofstream(dir / "adconfig/glimvat.json") << 30;
    return "file://" + dir.string();
}

// The Game scene's frames from its load until the cloud loader has drawn and read its games:
// the worst frame and the mean, with the database claiming 5 or a million games.
void BM_FramesWhileTheCountsAreFetched(benchmark::State& state) {
    CloudSettings::setCommandLineAddress(countTree(state.range(0)));
    const auto loadGame = [](engine::Engine& engine) {
        engine.scenes().add("Game", 1, scenes::buildGame);
        Velmora_GameConfig::CSV = "";
        Velmora_GameConfig::LevelIndex = 0;
        engine.scenes().loadNow(engine.scene(), "Game");
        engine.runFrames(2);  // the loader has started
    };
    {
        engine::Engine warm;  // the process's first scene pays for what is built once
        loadGame(warm);
        warm.runFrames(60);
    }
    double worst = 0, total = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine::Engine engine;
        loadGame(engine);
        while (CloudAdScript::Instance && !CloudAdScript::Instance->refreshRequested() &&
               frames < 1'000'000) {
            const auto start = std::chrono::steady_clock::now();
            engine.frame();
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
    }
    CloudSettings::setCommandLineAddress("");
    state.counters["worst_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
    state.counters["frames"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_FramesWhileTheCountsAreFetched)
    ->Arg(5)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PromotionImageDecode(benchmark::State& state) {
    std::ifstream in(std::filesystem::path(engine::Assets::root()) / "cloud/images/tidal_tiles.png",
                     std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (auto _ : state) benchmark::DoNotOptimize(PromoImages::decode(bytes));
}
BENCHMARK(BM_PromotionImageDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
