// The push listener: a line for the token without its value, and one naming each message's
// sender, written on the main thread although the client raises them on its own.
#include "game/services/custom_messaging.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "platform/push/loopback_push_service.h"
#include "tests/platform/cloud_test_servers.h"

namespace {

// Runs the listener against a loopback push service and sends it one real datagram. The test keeps
// a reference to the service after handing over ownership, learns the token through a subscription
// of its own, and runs engine frames until the expected lines appear. Only then does it search the
// captured lines for the token and for the payload.
TEST(CustomMessaging, LogsTheTokenWithoutItsValueAndEachSender) {
    auto owned = std::make_unique<LoopbackPushService>();
    LoopbackPushService& push = *owned;
    PushService::install(std::move(owned));
    ASSERT_TRUE(push.waitListening());
    std::string token;
    push.subscribeToken([&](const std::string&, const std::string& t) {
        // The write is posted to the main queue, so `token` changes on the same thread that reads
        // it below.
        engine::MainThreadQueue::shared().post([&token, t] { token = t; });
    });
    {
        engine::Engine e;
        engine::LogCapture log;
        e.scene().createObject("push")->addComponent<CustomMessaging>();
        e.frame();
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(std::uint16_t(push.port()));
        const std::string msg = R"({"from": "studio-news", "data": {"secret": "hidden"}})";
        ::sendto(fd, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ::close(fd);
        // Gives up after 2000 frames with a millisecond's pause each, so a lost datagram ends in a
        // failed check and not in a hang.
        auto pump = [&](const char* line) {
            for (int i = 0; i < 2000 && !log.contains(line); ++i) {
                e.frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return log.contains(line);
        };
        EXPECT_TRUE(pump("Received a registration token"));
        EXPECT_TRUE(pump("Received a new message from: studio-news"));
        // An empty token would be found at position 0 of every line and fail the search below for
        // the wrong reason.
        ASSERT_FALSE(token.empty());
        for (const auto& l : log.lines()) {
            EXPECT_EQ(l.find(token), std::string::npos) << "the token never reaches the log";
            EXPECT_EQ(l.find("hidden"), std::string::npos);
        }
    }
    PushService::install(nullptr);  // stops its thread while the callback's `token` is alive
}

}  // namespace
