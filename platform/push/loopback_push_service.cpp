/*
 * Receives JSON datagrams on a loopback socket and hands accepted ones to subscribers. The
 * constructor picks the port, binds and starts one thread; run() then raises tokens, receives,
 * parses, limits the rate and calls handlers until the destructor sets _stop and joins. _mutex
 * guards the subscriber list and the ids, while the port, flags and counters shared with other
 * threads are atomics. Handlers are copied under the lock and called after its release.
 */
#include "platform/push/loopback_push_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <random>

#include "engine/app/platform.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"

namespace {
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
    // Padding each 32-bit value to eight hex digits keeps the token at 32 characters.
    for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", rd());
    return token;
}
}  // namespace

std::optional<int> LoopbackPushService::portSetting(std::string_view text) {
    int port = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, port);
    // The whole text must be consumed: "80a" stops at the letter and is refused. "-5" and "70000"
    // parse but fail the range, and empty text or a number too big for int sets ec.
    if (ec != std::errc() || p != end || port < 1 || port > 65535) return std::nullopt;
    return port;
}

LoopbackPushService::LoopbackPushService(int port) : _token(randomToken()) {
    // The environment is read only for port 0; an explicit port wins over it.
    if (port == 0)
        if (const char* p = std::getenv(PortVariable); p && *p) {
            if (auto setting = portSetting(p))
                port = *setting;
            else
                logOnMain(
                    fmt::format("push: {} '{}' is not a port (1 to 65535); a free port is "
                                "taken instead",
                                PortVariable, p));
        }
    if (port < 0 || port > 65535) port = 0;
    engine::Platform& platform = engine::Platform::current();
    _threaded = platform.hasThreads();
    if (!_threaded) {
        // A page can neither listen on a port nor run a thread: it gets its token and no messages.
        _ready = true;
        return;
    }
    _socket = platform.bindLoopbackDatagram(port);
    if (!_socket) {
        logOnMain(fmt::format("push: cannot listen on loopback port {}; no push messages this run",
                              port));
        _ready = true;
        return;
    }
    _port = _socket->port();
    // Set after _port, because waitListening() reads the port as soon as it sees _ready.
    _ready = true;
    logOnMain(fmt::format("push: listening on 127.0.0.1:{}", _port.load()));
    // Started last, once the socket run() reads from is in place. The early returns above leave
    // _thread not joinable, which the destructor checks.
    _thread = std::thread([this] { run(); });
}

LoopbackPushService::~LoopbackPushService() {
    _stop = true;
    // The join waits for the current pass of run(), handlers included, so a handler on that thread
    // must not destroy the service.
    if (_thread.joinable()) _thread.join();
}

int LoopbackPushService::subscribeToken(TokenHandler handler) {
    std::lock_guard lock(_mutex);
    // tokenSent starts false, so the next raiseToken() also serves a subscriber that comes late.
    _subscribers.push_back({_nextId, std::move(handler), nullptr});
    // Without threads the next drain of the main-thread queue stands in for the listener's
    // thread (the service outlives it).
    if (!_threaded) engine::MainThreadQueue::shared().post([this] { raiseToken(); });
    return _nextId++;
}

int LoopbackPushService::subscribeMessage(MessageHandler handler) {
    std::lock_guard lock(_mutex);
    _subscribers.push_back({_nextId, nullptr, std::move(handler), true});
    return _nextId++;
}

void LoopbackPushService::unsubscribe(int id) {
    std::lock_guard lock(_mutex);
    // An unknown id removes nothing. A handler already copied for a call can still run once after
    // this returns.
    std::erase_if(_subscribers, [id](const Subscriber& s) { return s.id == id; });
}

bool LoopbackPushService::waitListening() const {
    for (int i = 0; i < 500 && !_ready; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The port decides, since _ready is also set when binding failed.
    return _port.load() != 0;
}

std::optional<PushMessage> LoopbackPushService::parse(std::string_view datagram) {
    // With exceptions off, malformed text yields a discarded value, which the object check
    // refuses.
    auto j = nlohmann::json::parse(datagram, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto from = j.find("from");
    if (from == j.end() || !from->is_string() || !isPlainIdentifier(from->get<std::string>()))
        return std::nullopt;
    PushMessage m;
    m.from = from->get<std::string>();
    // Only the sender is required; a missing or mistyped message_id or data keeps its default.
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
                // Marked under the lock before the call, so a later pass cannot pick the same
                // handler again.
                s.tokenSent = true;
                due.push_back(s.token);
            }
    }
    for (auto& h : due) h("loopback", _token);
}

void LoopbackPushService::run() {
    // The spare byte tells an oversized datagram from one of exactly 4096 bytes: a size of 4097
    // fails the check below.
    char buffer[MaxDatagram + 1];
    // Dropped datagrams are counted and reported at most once a second, so a flood cannot
    // flood the log too.
    using Clock = std::chrono::steady_clock;
    int unreported = 0, unreportedOver = 0;
    // Starting one period back lets the first drop be logged at once.
    Clock::time_point lastReport = Clock::now() - DropReportPeriod;
    const auto reportDrops = [&](bool force) {
        const int total = unreported + unreportedOver;
        if (total == 0 || (!force && Clock::now() - lastReport < DropReportPeriod)) return;
        const std::string over = fmt::format("more than {} messages a second", MessagesPerSecond);
        // With 3 junk datagrams and 5 over the limit, the reason reads "3 not a message, 5 more
        // than 20 messages a second", after a total of 8.
        const std::string why = unreportedOver == 0 ? "not a message"
                                : unreported == 0   ? over
                                                    : fmt::format("{} not a message, {} {}",
                                                                  unreported, unreportedOver, over);
        logOnMain(
            fmt::format("push: {} datagram{} dropped: {}", total, total == 1 ? "" : "s", why));
        unreported = unreportedOver = 0;
        lastReport = Clock::now();
    };
    // A token bucket: MessagesPerSecond come back each second, as many at most are saved up.
    double allowance = MessagesPerSecond;
    Clock::time_point refilled = Clock::now();
    while (!_stop) {
        raiseToken();
        // Runs on idle passes too, so drops held back within the period are still reported when
        // nothing more arrives.
        reportDrops(false);
        const auto got = _socket->receive(buffer, 50);
        if (!got) continue;
        std::optional<PushMessage> message;
        if (got->fromLoopback && got->size <= MaxDatagram)
            message = parse(std::string_view(buffer, got->size));
        if (!message) {
            ++_dropped;
            ++unreported;
            reportDrops(false);
            continue;
        }
        const Clock::time_point now = Clock::now();
        // From an empty allowance, 50 ms give back 1 message; ten idle seconds would give 200 but
        // are capped at 20.
        allowance = std::min<double>(
            MessagesPerSecond,
            allowance + std::chrono::duration<double>(now - refilled).count() * MessagesPerSecond);
        refilled = now;
        // Junk was turned away earlier, so it uses up no allowance.
        if (allowance < 1) {
            ++_dropped;
            ++_throttled;
            ++unreportedOver;
            reportDrops(false);
            continue;
        }
        allowance -= 1;
        std::vector<MessageHandler> handlers;
        {
            std::lock_guard lock(_mutex);
            for (const Subscriber& s : _subscribers)
                if (s.message) handlers.push_back(s.message);
        }
        for (auto& h : handlers) h("loopback", *message);
    }
    // Forced, so drops still held back are logged before the thread ends.
    reportDrops(true);
}
