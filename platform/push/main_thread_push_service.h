#pragma once
/// A push client as the game hears it: the same subscriptions, with every handler run on the main
/// thread, at the next drain of the main-thread queue (never on the client's thread). A handler
/// unsubscribed before its turn does not run. The client (the loopback stand-in until another is
/// set) is made on first use. Subscribing and unsubscribing are safe from any thread.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/push/push_service.h"

class MainThreadPushService : public PushService {
public:
    int subscribeToken(TokenHandler handler) override;
    int subscribeMessage(MessageHandler handler) override;
    void unsubscribe(int id) override;

    /// Replaces the client (null: the stand-in again, made on first use); its subscriptions go
    /// with it.
    void setClient(std::unique_ptr<PushService> client);

private:
    using Alive = std::shared_ptr<std::atomic<bool>>;
    PushService& client();
    Alive track();
    void keep(int id, Alive alive);

    std::mutex _mutex;
    std::unique_ptr<PushService> _client;
    std::map<int, Alive> _alive;
};
