#pragma once
/// Listens to the push-messaging client for the registration token and incoming messages and
/// writes a log line for each. The push service hands both to the main thread before the
/// handlers run; the token's value never reaches the log.
#include <string>

#include "engine/core/component.h"

struct PushMessage;

class CustomMessaging : public engine::Component {
public:
    static void OnTokenReceived(const std::string& sender, const std::string& token);
    static void OnMessageReceived(const std::string& sender, const PushMessage& e);

protected:
    void start() override;
    void onDestroy() override;

private:
    int _tokenSubscription = 0;
    int _messageSubscription = 0;
};
