#pragma once
/// The push-messaging client: raises the device's registration token and each incoming message
/// to its subscribers, on a thread of its own (handlers must hand their effects to the main
/// thread). Subscribing and unsubscribing are safe from any thread; a handler subscribed after
/// the token arrived still receives it once. One service is current at a time.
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

    static PushService& current();
    /// Replaces the current service; null puts the loopback stand-in back.
    static void install(std::unique_ptr<PushService> service);
};
