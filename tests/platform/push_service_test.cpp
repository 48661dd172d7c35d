// The loopback push client: messages sent to its port arrive on its own thread, the token comes
// once to every token subscriber (also a late one), and anything that is not a message is
// dropped with a line on the main thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "engine/core/log.h"
#include "platform/loopback_push_service.h"
#include "tests/platform/cloud_test_servers.h"

namespace {

void sendDatagram(int port, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(std::uint16_t(port));
    ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
}

TEST(LoopbackPush, MessagesAndTheTokenArriveOnTheClientsThread) {
    LoopbackPushService push;
    ASSERT_TRUE(push.waitListening());
    std::mutex m;
    std::vector<std::string> senders, tokens;
    std::atomic<bool> offMain{true};
    const auto mainId = std::this_thread::get_id();
    push.subscribeMessage([&](const std::string&, const PushMessage& msg) {
        if (std::this_thread::get_id() == mainId) offMain = false;
        std::lock_guard lock(m);
        senders.push_back(msg.from);
    });
    push.subscribeToken([&](const std::string&, const std::string& token) {
        if (std::this_thread::get_id() == mainId) offMain = false;
        std::lock_guard lock(m);
        tokens.push_back(token);
    });
    // Counted before the first datagram, so that no refusal is logged before anyone listens; the
    // listener runs on the client's thread, hence the atomic.
    std::atomic<int> droppedLines{0};
    struct Listening {
        int id;
        ~Listening() { engine::Log::removeListener(id); }
    } listening{engine::Log::addListener([&](engine::LogLevel, std::string_view line) {
        if (line.find("not a message was dropped") != std::string_view::npos) ++droppedLines;
    })};
    sendDatagram(push.port(),
                 R"({"from": "campaign-7", "message_id": "m1", "data": {"coins": 5}})");
    sendDatagram(push.port(), "not json");
    sendDatagram(push.port(), R"({"from": "bad sender\n", "data": {}})");
    sendDatagram(push.port(), R"({"data": {}})");
    sendDatagram(push.port(), std::string(5000, 'x'));
    auto count = [&](auto& v) {
        std::lock_guard lock(m);
        return v.size();
    };
    ASSERT_TRUE(cloudtest::pumpUntil([&] { return count(senders) == 1 && count(tokens) == 1; }, 5));
    cloudtest::pumpUntil([&] { return droppedLines >= 4; }, 2);
    EXPECT_EQ(senders, std::vector<std::string>{"campaign-7"});
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_TRUE(offMain);
    EXPECT_EQ(droppedLines, 4);

    // A late token subscriber still gets the same token once; an unsubscribed one gets nothing.
    std::vector<std::string> late;
    int gone =
        push.subscribeMessage([&](const std::string&, const PushMessage&) { ADD_FAILURE(); });
    push.unsubscribe(gone);
    push.subscribeToken([&](const std::string&, const std::string& t) {
        std::lock_guard lock(m);
        late.push_back(t);
    });
    ASSERT_TRUE(cloudtest::pumpUntil([&] { return count(late) == 1; }, 5));
    sendDatagram(push.port(), R"({"from": "campaign-8"})");
    ASSERT_TRUE(cloudtest::pumpUntil([&] { return count(senders) == 2; }, 5));
    EXPECT_EQ(late[0], tokens[0]);
}

TEST(LoopbackPush, ParsesOnlyMessageObjectsWithAPlainSender) {
    EXPECT_TRUE(LoopbackPushService::parse(R"({"from":"a"})"));
    EXPECT_FALSE(LoopbackPushService::parse(R"({"from":""})"));
    EXPECT_FALSE(LoopbackPushService::parse(R"({"from":5})"));
    EXPECT_FALSE(LoopbackPushService::parse(R"(["from"])"));
    EXPECT_FALSE(
        LoopbackPushService::parse(std::string(R"({"from":")") + std::string(65, 'a') + "\"}"));
    auto m = LoopbackPushService::parse(R"({"from":"x","message_id":"7","data":{"k":1}})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->messageId, "7");
    EXPECT_EQ(m->data["k"], 1);
}

}  // namespace
