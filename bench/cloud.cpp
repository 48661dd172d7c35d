// The network never costs a frame: a game frame of the real Game scene with no read pending,
// and with 100 reads pending on a server that accepts and never answers. Also the decoding of
// a promotion image (which runs on the network thread, never on the main thread).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/core/game_config.h"
#include "platform/cloud_database.h"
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

void BM_PromotionImageDecode(benchmark::State& state) {
    std::ifstream in(std::filesystem::path(engine::Assets::root()) / "cloud/images/tidal_tiles.png",
                     std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (auto _ : state) benchmark::DoNotOptimize(PromoImages::decode(bytes));
}
BENCHMARK(BM_PromotionImageDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
