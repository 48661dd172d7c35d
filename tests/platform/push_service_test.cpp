// The loopback push client: messages sent to its port arrive on its own thread, the token comes
// once to every token subscriber (also a late one), anything that is not a message is dropped
// and counted in a line a second at most, on the main thread, and a port setting that is not a
// port is refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <regex>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "platform/push/loopback_push_service.h"
#include "tests/platform/cloud_test_servers.h"

namespace {

/// Adds up the dropped datagrams the log reports ("push: N datagrams dropped: ..."), and its
/// lines; the listener may run on the client's thread.
struct DropLines {
    std::atomic<int> lines{0}, total{0};
    int id = engine::Log::addListener([this](engine::LogLevel, std::string_view line) {
        static const std::regex pattern(R"(^push: (\d+) datagrams? dropped)");
        std::match_results<std::string_view::const_iterator> m;
        if (!std::regex_search(line.begin(), line.end(), m, pattern)) return;
        ++lines;
        total += std::stoi(m[1].str());
    });
    ~DropLines() { engine::Log::removeListener(id); }
};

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
    // Counted before the first datagram, so that no refusal is logged before anyone listens.
    DropLines dropLines;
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
    cloudtest::pumpUntil([&] { return dropLines.total >= 4; }, 3);
    EXPECT_EQ(senders, std::vector<std::string>{"campaign-7"});
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_TRUE(offMain);
    EXPECT_EQ(push.dropped(), 4);
    EXPECT_EQ(dropLines.total, 4);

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

// A flood of datagrams that are not messages: every one is counted, in a line a second.
TEST(LoopbackPush, AFloodOfDroppedDatagramsIsCountedInALineASecond) {
    LoopbackPushService push;
    ASSERT_TRUE(push.waitListening());
    DropLines dropLines;
    const int flood = 3000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < flood; ++i) {
        sendDatagram(push.port(), "junk " + std::to_string(i));
        // Paced so that the socket's buffer never overflows: the kernel would drop the rest
        // before the client could count them.
        if (i % 50 == 49)
            for (int w = 0; w < 200 && push.dropped() < i - 100; ++w)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(cloudtest::pumpUntil([&] { return dropLines.total == flood; }, 10))
        << dropLines.total << " of " << flood << " reported, " << push.dropped() << " counted";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(push.dropped(), flood);
    EXPECT_LE(dropLines.lines, int(seconds) + 2) << "at most one line a second";
    EXPECT_GE(dropLines.lines, 1);
}

// A flood of valid messages from two senders: at most MessagesPerSecond a second are raised (each
// writes its line, as the game does); the rest are dropped, counted and reported in a line a
// second, so the log stays small whatever the flood.
TEST(LoopbackPush, AFloodOfMessagesIsHeldToTheLimitAndTheRestCounted) {
    std::atomic<int> raised{0}, lines{0};
    const int listener =
        engine::Log::addListener([&](engine::LogLevel, std::string_view) { ++lines; });
    DropLines dropLines;
    std::atomic<long> sent{0};
    int dropped = 0, throttled = 0;
    double seconds = 0;
    {
        LoopbackPushService push;
        ASSERT_TRUE(push.waitListening());
        push.subscribeMessage([&](const std::string&, const PushMessage& m) {
            ++raised;
            engine::MainThreadQueue::shared().post(
                [from = m.from] { engine::Log::info("Received a new message from: " + from); });
        });
        std::atomic<bool> flooding{true};
        const auto sender = [&, port = push.port()] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(std::uint16_t(port));
            const std::string text = R"({"from": "campaign-7", "message_id": "m", "data": {}})";
            while (flooding)
                if (::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to),
                             sizeof to) > 0)
                    ++sent;
            ::close(fd);
        };
        const auto start = std::chrono::steady_clock::now();
        std::thread a(sender), b(sender);
        cloudtest::pumpUntil([] { return false; }, 2);  // frames drain the queue meanwhile
        flooding = false;
        a.join();
        b.join();
        // What the socket still holds is read and counted too.
        for (int last = -1; last != push.dropped();) {
            last = push.dropped();
            cloudtest::pumpUntil([] { return false; }, 0.2);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dropped = push.dropped();
        throttled = push.throttled();
    }  // the client's last report is posted as it ends
    cloudtest::pumpUntil([&] { return dropLines.total == dropped; }, 5);
    engine::Log::removeListener(listener);
    const int limit = LoopbackPushService::MessagesPerSecond;
    ASSERT_GT(sent, 20 * limit * seconds) << "a flood, far beyond the limit";
    EXPECT_LE(raised, limit * (seconds + 1)) << "raised within the limit";
    EXPECT_GE(raised, limit) << "the first burst is raised";
    EXPECT_EQ(throttled, dropped) << "every datagram was a message";
    EXPECT_GT(throttled, 10 * limit);
    EXPECT_EQ(dropLines.total, dropped) << "every dropped message is counted in the log";
    EXPECT_LE(dropLines.lines, int(seconds) + 2) << "in a line a second at most";
    EXPECT_LE(lines, raised + int(seconds) + 4) << "the log stays bounded";
}

// What the game hears through PushService::current(): the client's token and messages, each
// handler run on the main thread at a drain of the main-thread queue; a handler unsubscribed
// while its delivery waits in the queue does not run.
TEST(MainThreadPush, HandlersRunOnTheMainThreadAndNotOnceUnsubscribed) {
    auto owned = std::make_unique<LoopbackPushService>();
    LoopbackPushService& client = *owned;
    PushService::install(std::move(owned));
    ASSERT_TRUE(client.waitListening());
    const auto mainId = std::this_thread::get_id();
    std::vector<std::string> senders;
    int tokens = 0, late = 0;
    bool offMain = false;
    PushService& push = PushService::current();
    push.subscribeToken([&](const std::string&, const std::string& token) {
        offMain |= std::this_thread::get_id() != mainId;
        tokens += token.size() == 32;
    });
    push.subscribeMessage([&](const std::string&, const PushMessage& m) {
        offMain |= std::this_thread::get_id() != mainId;
        senders.push_back(m.from);
    });
    const int gone = push.subscribeMessage([&](const std::string&, const PushMessage&) { ++late; });
    ASSERT_TRUE(cloudtest::pumpUntil([&] { return tokens == 1; }, 5));
    sendDatagram(client.port(), R"({"from": "campaign-9"})");
    // Both deliveries wait in the queue for the main thread; only then is one unsubscribed.
    auto& queue = engine::MainThreadQueue::shared();
    for (int i = 0; i < 2500 && queue.pending() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(queue.pending(), 2u);
    push.unsubscribe(gone);
    ASSERT_TRUE(cloudtest::pumpUntil([&] { return senders.size() == 1; }, 5));
    EXPECT_EQ(senders, std::vector<std::string>{"campaign-9"});
    EXPECT_EQ(tokens, 1);
    EXPECT_FALSE(offMain) << "every handler on the main thread";
    EXPECT_EQ(late, 0) << "unsubscribed before its turn";
    PushService::install(nullptr);
}

TEST(LoopbackPush, APortSettingIsDigitsOnlyWithinThePortRange) {
    struct Case {
        const char* text;
        std::optional<int> port;
    };
    for (const Case& c :
         {Case{"18950", 18950}, Case{"1", 1}, Case{"65535", 65535}, Case{"18950junk", {}},
          Case{" 18950", {}}, Case{"+18950", {}}, Case{"-1", {}}, Case{"0", {}}, Case{"65536", {}},
          Case{"0x4a06", {}}, Case{"99999999999999999999", {}}, Case{"", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoopbackPushService::portSetting(c.text), c.port);
    }
}

// A setting with junk after the digits is refused with a line, and a free port is taken.
TEST(LoopbackPush, ARefusedPortSettingTakesAFreePort) {
    ::setenv(LoopbackPushService::PortVariable, "18950junk", 1);
    engine::LogCapture log;
    int port = 0;
    {
        LoopbackPushService push;
        ASSERT_TRUE(push.waitListening());
        port = push.port();
        cloudtest::pumpUntil([&] { return log.contains("listening"); }, 2);
    }
    ::unsetenv(LoopbackPushService::PortVariable);
    EXPECT_NE(port, 18950);
    EXPECT_GT(port, 0);
    EXPECT_TRUE(log.contains("VELMORA_PUSH_PORT '18950junk' is not a port")) << "refused aloud";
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
