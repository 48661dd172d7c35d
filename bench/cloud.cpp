// The network never costs a frame: a game frame of the real Game scene with no read pending,
// and with 100 reads pending on a server that accepts and never answers; the frames of the
// start-up fetch when the database claims a million games; the draw of distinct node numbers
// from ranges up to a billion. Also the decoding of a promotion image (which runs on the
// network thread, never on the main thread), and the cloud loader and the promotion package
// against each hostile mode of the misbehaving test server: the main-thread time of the worst
// frame (every frame there is cloud work alone) and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/app/platform.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/scene.h"
#include "engine/core/unique_draw.h"
#include "game/core/game_config.h"
#include "game/services/ad_manager.h"
#include "game/services/cloud_ad_script.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/promo/promo_images.h"
#include "platform/promo/promo_package.h"
#include "platform/reachability/reachability_service.h"
#include "platform/reachability/stand_in_reachability_service.h"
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
    const auto dir =
        std::filesystem::temp_directory_path() / ("velmora-bench-counts-" + std::to_string(count));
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
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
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

namespace fs = std::filesystem;

// The tests' misbehaving server, run for the benchmarks of this program.
class MisbehavingServer {
public:
    MisbehavingServer() {
        const fs::path portFile =
            fs::temp_directory_path() / ("velmora-bench-port-" + std::to_string(::getpid()));
        _pid = ::fork();
        if (_pid == 0) {
            const std::string script =
                std::string(VELMORA_SOURCE_DIR) + "/tests/platform/servers/misbehaving_server.py";
            ::execlp("python3", "python3", script.c_str(), portFile.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 200 && _port.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            std::ifstream(portFile) >> _port;
        }
        fs::remove(portFile);
    }
    ~MisbehavingServer() {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
    std::string base(const std::string& mode) const {
        return "http://127.0.0.1:" + _port + "/" + mode;
    }

private:
    pid_t _pid = -1;
    std::string _port;
};

MisbehavingServer& server() {
    static MisbehavingServer s;
    return s;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The main thread's own time: a frame's cost without the moments the machine gave it to others.
double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct FrameCosts {
    double worstMs = 0, p99Ms = 0, peakRssMb = 0;
    std::size_t frames = 0;
};

// Frames of a scene holding only the cloud loader, the ad front and the promotion package (its
// card shown once the records are in), with a store on disk as the game keeps it, until the
// loader and the images have settled.
FrameCosts cloudFrames(const std::string& base, int extraImageRecords) {
    const fs::path dir =
        fs::temp_directory_path() / ("velmora-bench-cloud-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Log::setEchoToStderr(false);
    FrameCosts costs;
    std::vector<double> ms;
    {
        engine::Engine engine(std::make_unique<engine::HeadlessPlatform>(),
                              {.prefsPath = (dir / "prefs.sqlite").string()});
        auto* package = new PromoPackage((dir / "images").string());
        CrossPromoService::install(std::unique_ptr<CrossPromoService>(package));
        ReachabilityService::install(
            std::make_unique<StandInReachabilityService>([] { return true; }));
        CloudSettings::setCommandLineAddress(base);
        engine.scene().createObject("ads")->addComponent<AdManager>();
        auto* script = engine.scene().createObject("cloud")->addComponent<CloudAdScript>();
        for (int i = 0; i < extraImageRecords; ++i) {
            PromoRecord r;
            r.m_Name = "Picture " + std::to_string(i);
            r.m_ImageUrls = base + "/images/many-" + std::to_string(i) + ".png";
            package->addRecord(r, false);
        }
        if (extraImageRecords) package->refresh();
        bool shown = false;
        int showings = extraImageRecords ? 50 : 1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < end) {
            const double start = threadCpuMs();
            engine.frame();
            ms.push_back(threadCpuMs() - start);
            costs.peakRssMb = std::max(costs.peakRssMb, residentMegabytes());
            if (script->refreshRequested() && !shown) {
                package->showPromotionNow();
                shown = true;
            }
            if (shown && package->images().pending() == 0 && script->pendingReads() == 0 &&
                engine::MainThreadQueue::shared().pending() == 0) {
                if (--showings == 0) break;
                package->closePromotion();  // the next card, most likely of another image
                package->showPromotionNow();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        CloudSettings::setCommandLineAddress("");
        CrossPromoService::install(nullptr);
        ReachabilityService::install(nullptr);
    }
    fs::remove_all(dir);
    costs.frames = ms.size();
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        costs.worstMs = ms.back();
        costs.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
    return costs;
}

// One pass per hostile mode: the worst frame's main-thread milliseconds, the 99th percentile,
// the frames it took and the peak RSS. "images600" adds 600 records of distinct 1024 x 1024
// images to the package besides the loader's, and shows 50 cards in turn.
void BM_HostileCloudFrames(benchmark::State& state, const char* mode, int extraImageRecords) {
    FrameCosts costs;
    for (auto _ : state) costs = cloudFrames(server().base(mode), extraImageRecords);
    state.counters["worst_frame_ms"] = costs.worstMs;
    state.counters["p99_frame_ms"] = costs.p99Ms;
    state.counters["frames"] = double(costs.frames);
    state.counters["peak_rss_mb"] = costs.peakRssMb;
}
BENCHMARK_CAPTURE(BM_HostileCloudFrames, deep, "deep", 0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileCloudFrames, localfile, "localfile", 0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileCloudFrames, burst, "burst", 0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileCloudFrames, images, "images", 0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileCloudFrames, images600, "images", 600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
