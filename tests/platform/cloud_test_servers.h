#pragma once
// The loopback servers the cloud_servers ctest fixture starts: nginx with the generated tree
// (base ".../db") and the misbehaving server (base ".../<fault>"), which also runs hosts that
// are down until the test brings them up. Also a pump that drains the main-thread queue until a
// condition holds or a real-time deadline passes.
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "engine/core/main_thread_queue.h"
#include "platform/http_client.h"
#include "platform/reachability/stand_in_reachability_service.h"

namespace cloudtest {

inline std::string port(const char* name) {
    std::ifstream in(std::string(VELMORA_CLOUD_SERVERS) + "/" + name + ".port");
    std::string p;
    in >> p;
    return p;
}

/// nginx's tree: 5 promoted games, 3 offered, interval "45".
inline std::string nginxBase() {
    return "http://127.0.0.1:" + port("nginx") + "/db";
}
inline std::string faultBase(const std::string& fault) {
    return "http://127.0.0.1:" + port("misbehaving") + "/" + fault;
}
inline bool serversUp() {
    return !port("nginx").empty() && !port("misbehaving").empty();
}

/// The reachability stand-in on a device that is online: loopback servers are reachable
/// whether or not the machine has another network interface.
inline void startOnline() {
    ReachabilityService::install(std::make_unique<StandInReachabilityService>([] { return true; }));
}

/// The body of a GET to the misbehaving server, empty when it failed.
inline std::string askMisbehaving(const std::string& path) {
    HttpClient client;
    std::promise<std::string> body;
    client.fetch("http://127.0.0.1:" + port("misbehaving") + path,
                 [&](HttpResult&& r) { body.set_value(r.ok() ? r.body : ""); });
    return body.get_future().get();
}

/// A host of its own that is down (connections refused) until lateHostUp; its base address
/// serves `fault` as the misbehaving server does.
struct LateHost {
    std::string port = askMisbehaving("/late-host/open");
    std::string base(const std::string& fault) const {
        return "http://127.0.0.1:" + port + "/" + fault;
    }
    bool up() const { return askMisbehaving("/late-host/up/" + port) == "true"; }
};

/// Drains the main-thread queue until done() or the deadline; true when done() held.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        engine::MainThreadQueue::shared().drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    engine::MainThreadQueue::shared().drain();
    return done();
}

}  // namespace cloudtest

#define REQUIRE_CLOUD_SERVERS()         \
    cloudtest::startOnline();           \
    ASSERT_TRUE(cloudtest::serversUp()) \
        << "run through ctest: the cloud_servers fixture starts them"
