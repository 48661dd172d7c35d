/*
 * Subscribes two static handlers to the push service at start, keeps the returned ids and gives
 * them back on destruction.
 */
#include "game/services/custom_messaging.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "platform/push/push_service.h"

void CustomMessaging::start() {
    _tokenSubscription = PushService::current().subscribeToken(&CustomMessaging::OnTokenReceived);
    _messageSubscription =
        PushService::current().subscribeMessage(&CustomMessaging::OnMessageReceived);
}

void CustomMessaging::onDestroy() {
    // The ids start at 0, which stands for no subscription, so a component destroyed before its
    // start unsubscribes nothing.
    if (_tokenSubscription) PushService::current().unsubscribe(_tokenSubscription);
    if (_messageSubscription) PushService::current().unsubscribe(_messageSubscription);
}

void CustomMessaging::OnTokenReceived(const std::string& /*sender*/, const std::string& /*token*/) {
    engine::Log::info("Received a registration token");
}

void CustomMessaging::OnMessageReceived(const std::string& /*sender*/, const PushMessage& e) {
    engine::Trace::emit("push", "received", {{"from", e.from}});
    engine::Log::info("Received a new message from: " + e.from);
}
