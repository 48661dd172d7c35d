#pragma once
/// Push messages without a push network: a thread listens on a loopback UDP port (the setting
/// VELMORA_PUSH_PORT, else a free one, logged at start) for datagrams of JSON
/// {"from": sender, "message_id": id, "data": {...}} up to 4 KiB, and raises them as messages.
/// The registration token is random per run, raised on the same thread, and never logged. Only
/// the loopback interface is bound, so no other host can send; datagrams that are not such an
/// object, and messages beyond MessagesPerSecond, are dropped and counted, in one log line a second
/// at most (written on the main thread). A VELMORA_PUSH_PORT that is not a whole port number is
/// refused with a log line. The socket and the thread come from the platform port; a port without
/// threads (a page) gets the token through the main-thread queue and no messages.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/push/push_service.h"

namespace engine {
class DatagramSocket;
}

class LoopbackPushService : public PushService {
public:
    static constexpr std::size_t MaxDatagram = 4096;
    static constexpr const char* PortVariable = "VELMORA_PUSH_PORT";
    static constexpr std::chrono::seconds DropReportPeriod{1};
    /// Messages raised a second at most (a burst of as many may come at once); the rest of a
    /// flood is dropped and counted as junk is, so that neither the log nor the frames pay for it.
    static constexpr int MessagesPerSecond = 20;

    /// port 0: VELMORA_PUSH_PORT, else a free port.
    explicit LoopbackPushService(int port = 0);
    ~LoopbackPushService() override;

    int subscribeToken(TokenHandler handler) override;
    int subscribeMessage(MessageHandler handler) override;
    void unsubscribe(int id) override;

    /// The bound port once listening (0 when the socket could not be opened).
    int port() const { return _port.load(); }
    /// Blocks until the thread listens or gave up; true when listening.
    bool waitListening() const;

    /// Datagrams dropped so far (junk, and messages over the limit). Any thread.
    int dropped() const { return _dropped.load(); }
    /// Of those, the messages dropped over the limit.
    int throttled() const { return _throttled.load(); }

    /// Parses a datagram; nullopt when it is not a message object with a sender.
    static std::optional<PushMessage> parse(std::string_view datagram);
    /// The port a setting names: decimal digits only, 1 to 65535; else nullopt.
    static std::optional<int> portSetting(std::string_view text);

private:
    struct Subscriber {
        int id;
        TokenHandler token;
        MessageHandler message;
        bool tokenSent = false;
    };
    void run();
    void raiseToken();

    std::mutex _mutex;
    std::vector<Subscriber> _subscribers;
    int _nextId = 1;
    std::string _token;
    std::atomic<int> _port{0};
    std::atomic<int> _dropped{0};
    std::atomic<int> _throttled{0};
    std::atomic<bool> _ready{false};
    std::atomic<bool> _stop{false};
    bool _threaded = true;  // false: the main-thread queue stands in for the thread
    std::unique_ptr<engine::DatagramSocket> _socket;
    std::thread _thread;
};
