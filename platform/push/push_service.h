#pragma once
/// The push-messaging client: raises the device's registration token and each incoming message
/// to its subscribers, on a thread of its own. Subscribing and unsubscribing are safe from any
/// thread; a handler subscribed after the token arrived still receives it once. One client is
/// current at a time, and the game hears it through current(), which runs every handler on the
/// main thread (MainThreadPushService), as the cloud client delivers its reads.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

struct PushMessage {
    std::string from;  ///< the sender's identifier
    std::string messageId;
    nlohmann::json data;  ///< the message's payload (an object)
};

class PushService {
public:
    using TokenHandler = std::function<void(const std::string& sender, const std::string& token)>;
    using MessageHandler =
        std::function<void(const std::string& sender, const PushMessage& message)>;

    virtual ~PushService() = default;
    /// Returns an id for unsubscribe.
    virtual int subscribeToken(TokenHandler handler) = 0;
    virtual int subscribeMessage(MessageHandler handler) = 0;
    virtual void unsubscribe(int id) = 0;

    /// The current client, its handlers run on the main thread.
    static PushService& current();
    /// Replaces the current client; null puts the loopback stand-in back.
    static void install(std::unique_ptr<PushService> client);
};
