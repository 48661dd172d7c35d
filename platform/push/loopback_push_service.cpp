#include "platform/push/loopback_push_service.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <random>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"

namespace {
std::unique_ptr<PushService>& installed() {
    static std::unique_ptr<PushService> service;
    return service;
}

void logOnMain(std::string line) {
    engine::MainThreadQueue::shared().post([line = std::move(line)] { engine::Log::info(line); });
}

// A sender's identifier as the log may show it: printable ASCII, at most 64 characters.
bool isPlainIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (unsigned char c : s)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

std::string randomToken() {
    std::random_device rd;
    std::string token;
    for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", rd());
    return token;
}
}  // namespace

PushService& PushService::current() {
    auto& s = installed();
    if (!s) s = std::make_unique<LoopbackPushService>();
    return *s;
}

void PushService::install(std::unique_ptr<PushService> service) {
    installed() = std::move(service);
}

std::optional<int> LoopbackPushService::portSetting(std::string_view text) {
    int port = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, port);
    if (ec != std::errc() || p != end || port < 1 || port > 65535) return std::nullopt;
    return port;
}

LoopbackPushService::LoopbackPushService(int port) : _token(randomToken()) {
    if (port == 0)
        if (const char* p = std::getenv(PortVariable); p && *p) {
            if (auto setting = portSetting(p))
                port = *setting;
            else
                logOnMain(fmt::format("push: {} '{}' is not a port (1 to 65535); a free port is "
                                      "taken instead",
                                      PortVariable, p));
        }
    if (port < 0 || port > 65535) port = 0;
#ifdef __EMSCRIPTEN__
    // A page can neither listen on a port nor run a thread: it gets its token and no messages.
    (void)port;
    _ready = true;
#else
    _thread = std::thread([this, port] { run(port); });
#endif
}

LoopbackPushService::~LoopbackPushService() {
    _stop = true;
#ifndef __EMSCRIPTEN__
    _thread.join();
#endif
}

int LoopbackPushService::subscribeToken(TokenHandler handler) {
    std::lock_guard lock(_mutex);
    _subscribers.push_back({_nextId, std::move(handler), nullptr});
#ifdef __EMSCRIPTEN__
    // The page's "thread" is the next drain of the main-thread queue (the service outlives it).
    engine::MainThreadQueue::shared().post([this] { raiseToken(); });
#endif
    return _nextId++;
}

int LoopbackPushService::subscribeMessage(MessageHandler handler) {
    std::lock_guard lock(_mutex);
    _subscribers.push_back({_nextId, nullptr, std::move(handler), true});
    return _nextId++;
}

void LoopbackPushService::unsubscribe(int id) {
    std::lock_guard lock(_mutex);
    std::erase_if(_subscribers, [id](const Subscriber& s) { return s.id == id; });
}

bool LoopbackPushService::waitListening() const {
    for (int i = 0; i < 500 && !_ready; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return _port.load() != 0;
}

std::optional<PushMessage> LoopbackPushService::parse(std::string_view datagram) {
    auto j = nlohmann::json::parse(datagram, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto from = j.find("from");
    if (from == j.end() || !from->is_string() || !isPlainIdentifier(from->get<std::string>()))
        return std::nullopt;
    PushMessage m;
    m.from = from->get<std::string>();
    if (auto id = j.find("message_id"); id != j.end() && id->is_string())
        m.messageId = id->get<std::string>();
    if (auto d = j.find("data"); d != j.end() && d->is_object()) m.data = *d;
    return m;
}

void LoopbackPushService::raiseToken() {
    // Handlers run outside the lock (they may subscribe); each gets the token once.
    std::vector<TokenHandler> due;
    {
        std::lock_guard lock(_mutex);
        for (Subscriber& s : _subscribers)
            if (s.token && !s.tokenSent) {
                s.tokenSent = true;
                due.push_back(s.token);
            }
    }
    for (auto& h : due) h("loopback", _token);
}

void LoopbackPushService::run(int wantedPort) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(wantedPort));
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) ::close(fd);
        logOnMain(fmt::format("push: cannot listen on loopback port {}; no push messages this run",
                              wantedPort));
        _ready = true;
        return;
    }
    _port = ntohs(addr.sin_port);
    _ready = true;
    logOnMain(fmt::format("push: listening on 127.0.0.1:{}", _port.load()));
    char buffer[MaxDatagram + 1];
    // Dropped datagrams are counted and reported at most once a second, so a flood cannot
    // flood the log too.
    using Clock = std::chrono::steady_clock;
    int unreported = 0;
    Clock::time_point lastReport = Clock::now() - DropReportPeriod;
    const auto reportDrops = [&](bool force) {
        if (unreported == 0 || (!force && Clock::now() - lastReport < DropReportPeriod)) return;
        logOnMain(fmt::format("push: {} datagram{} dropped: not a message", unreported,
                              unreported == 1 ? "" : "s"));
        unreported = 0;
        lastReport = Clock::now();
    };
    while (!_stop) {
        raiseToken();
        reportDrops(false);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        sockaddr_in peer{};
        socklen_t peerLen = sizeof peer;
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&peer), &peerLen);
        if (n < 0) continue;
        const bool loopback =
            peer.sin_family == AF_INET && ntohl(peer.sin_addr.s_addr) >> 24 == 127;
        std::optional<PushMessage> message;
        if (loopback && std::size_t(n) <= MaxDatagram)
            message = parse(std::string_view(buffer, std::size_t(n)));
        if (!message) {
            ++_dropped;
            ++unreported;
            reportDrops(false);
            continue;
        }
        std::vector<MessageHandler> handlers;
        {
            std::lock_guard lock(_mutex);
            for (const Subscriber& s : _subscribers)
                if (s.message) handlers.push_back(s.message);
        }
        for (auto& h : handlers) h("loopback", *message);
    }
    reportDrops(true);
    ::close(fd);
}
