// The cloud database client against real servers on loopback: nginx with a generated tree, the
// embedded file:// tree, and a server that misbehaves in every way the network can.
#include "platform/cloud/cloud_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "platform/bounded_json.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/file_url.h"
#include "tests/platform/cloud_test_servers.h"

namespace fs = std::filesystem;

namespace {

using Outcome = CloudRead::Outcome;

// Short limits so that the stalled cases end quickly.
constexpr HttpLimits kQuick{
    .connectTimeoutMs = 1000, .totalTimeoutMs = 1500, .maxBytes = 64 * 1024};

// Reads nodes through the database client and checks the outcome, the error text, the log and the
// worker threads left over. A handler runs while the test pumps, so `readOnce` starts a read and
// pumps until its result arrives, and returns an empty optional if none came in time. Callers
// therefore test the optional before using it. Later tests call the JSON parser, the address rules
// and the file reader directly, then go through the client again to see that their refusals arrive
// as ordinary failed reads.
std::optional<CloudRead> readOnce(CloudDatabase& db, const std::string& path) {
    std::optional<CloudRead> got;
    db.read(path, [&](const CloudRead& r) { got = r; });
    cloudtest::pumpUntil([&] { return got.has_value(); });
    return got;
}

TEST(CloudDatabase, ReadsNodesFromNginx) {
    REQUIRE_CLOUD_SERVERS();
    CloudDatabase db(cloudtest::nginxBase(), kQuick);
    auto native = readOnce(db, "addtype/native");
    ASSERT_TRUE(native && native->ok()) << (native ? native->error : "no completion");
    EXPECT_EQ(CloudDatabase::wholeNumber(native->value), 5);
    auto interval = readOnce(db, "adconfig/glimvat");
    ASSERT_TRUE(interval && interval->ok());
    EXPECT_EQ(CloudDatabase::wholeNumber(interval->value), 45);  // stored as text
    auto record = readOnce(db, "native2");
    ASSERT_TRUE(record && record->ok());
    EXPECT_EQ(record->value.at("m_Name"), "Served Game 2");
    // An absent node is an answer of its own, kept apart from a failed read.
    auto missing = readOnce(db, "native9");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->outcome, Outcome::Missing);
}

TEST(CloudDatabase, EmbeddedTreeAnswersOffline) {
    CloudDatabase db(CloudSettings::embeddedAddress(), kQuick);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    ASSERT_EQ(db.base().rfind("file://", 0), 0u);
    auto natives = readOnce(db, "addtype/native");
    ASSERT_TRUE(natives && natives->ok()) << (natives ? natives->error : "");
    const auto n = CloudDatabase::wholeNumber(natives->value);
    ASSERT_EQ(n, 5);
    // Records are numbered from 1 up to and including the count, so a count of 5 means native1 to
    // native5, and native6 below must be missing.
    for (int i = 1; i <= *n; ++i) {
        auto record = readOnce(db, "native" + std::to_string(i));
        ASSERT_TRUE(record && record->ok()) << i;
        // The default turns an absent name into a failed expectation instead of an exception.
        EXPECT_FALSE(record->value.value("m_Name", "").empty());
    }
    auto none = readOnce(db, "native6");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->outcome, Outcome::Missing);
}

// `fault` picks the server's misbehaviour and also names the test. `errorHas` is a piece of text
// that the error must contain.
struct FaultCase {
    const char* fault;
    const char* path;
    Outcome outcome;
    const char* errorHas;
};

class CloudFaults : public ::testing::TestWithParam<FaultCase> {};

// Every way a read goes wrong ends in one completion, one log line, and no thread or request
// left behind.
TEST_P(CloudFaults, FailsOnceAndCleanly) {
    REQUIRE_CLOUD_SERVERS();
    const FaultCase& c = GetParam();
    // The capture outlives the client below, so anything logged while the client shuts down is
    // counted too.
    engine::LogCapture log;
    int completions = 0;
    std::optional<CloudRead> got;
    {
        // The inner block destroys the client before the final checks, which is what lets the
        // worker count be expected at zero.
        CloudDatabase db(cloudtest::faultBase(c.fault), kQuick);
        db.read(c.path, [&](const CloudRead& r) {
            ++completions;
            got = r;
        });
        // Eight seconds is well over the 1.5 second limit on a request, so running out here means
        // that the completion was lost.
        ASSERT_TRUE(cloudtest::pumpUntil([&] { return got.has_value(); }, 8));
        EXPECT_EQ(db.pending(), 0u);
    }
    // The condition never holds, so this pumps for the full 50 ms and gives a second completion
    // the chance to show up in the count.
    cloudtest::pumpUntil([] { return false; }, 0.05);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(got->outcome, c.outcome) << got->error;
    EXPECT_NE(got->error.find(c.errorHas), std::string::npos) << got->error;
    EXPECT_LT(got->seconds, 5.0);
    // Lines are matched by the node's path, so unrelated log output does not disturb the count.
    const auto lines =
        std::count_if(log.lines().begin(), log.lines().end(),
                      [&](const std::string& l) { return l.find(c.path) != std::string::npos; });
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(HttpClient::liveWorkers(), 0);
}

// The fault's name becomes the test's suffix, so each must be unique and made of characters that a
// test name allows. "huge" has to exceed the 64 KiB cap of the quick limits. "overcount" asks for
// a node past the end, which is missing and not failed, yet is still logged once.
INSTANTIATE_TEST_SUITE_P(
    Misbehaving, CloudFaults,
    ::testing::Values(FaultCase{"stall", "addtype/native", Outcome::Failed, "timed out"},
                      FaultCase{"e500", "addtype/native", Outcome::Failed, "HTTP 500"},
                      FaultCase{"garbage", "addtype/native", Outcome::Failed, "not JSON"},
                      FaultCase{"truncated", "native1", Outcome::Failed, ""},
                      FaultCase{"huge", "native1", Outcome::Failed, "larger than"},
                      FaultCase{"overcount", "native7", Outcome::Missing, "no such node"}),
    [](const auto& info) { return std::string(info.param.fault); });

TEST(CloudDatabase, SlowServerStillAnswersWithinTheTimeOut) {
    REQUIRE_CLOUD_SERVERS();
    CloudDatabase db(cloudtest::faultBase("slow"), kQuick);
    auto r = readOnce(db, "addtype/native");
    ASSERT_TRUE(r && r->ok()) << (r ? r->error : "");
    // The lower bound shows that the reply really was delayed, while still arriving inside the 1.5
    // second limit.
    EXPECT_GE(r->seconds, 0.9);
}

TEST(CloudDatabase, ConnectionRefusedFails) {
    // A port nothing listens on: bind one, learn its number, close it.
    CloudDatabase db("http://127.0.0.1:9", kQuick);
    auto r = readOnce(db, "addtype/native");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, Outcome::Failed);
}

TEST(CloudDatabase, RefusesPathsThatAreNotNodeNames) {
    CloudDatabase db(CloudSettings::embeddedAddress(), kQuick);
    for (const char* bad :
         {"../secret", "a//b", "/abs", "a?x=1", "a b", "native1/", "", "a/../../b"}) {
        // A refused path still completes through the handler, so a caller need not treat it
        // differently from a network failure.
        auto r = readOnce(db, bad);
        ASSERT_TRUE(r) << bad;
        EXPECT_EQ(r->outcome, Outcome::Failed) << bad;
    }
    EXPECT_TRUE(CloudDatabase::isValidPath("adconfig/glimvat"));
    EXPECT_TRUE(CloudDatabase::isValidPath("native12"));
}

// Destroying the client with 100 reads stalled returns at once, runs none of their handlers and
// leaves no worker thread.
TEST(CloudDatabase, DestroyedWithStalledReadsLeavesNothing) {
    REQUIRE_CLOUD_SERVERS();
    int ran = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        // With a total limit of 60 seconds no read can time out by itself during the test, so only
        // the destructor can end them.
        CloudDatabase db(cloudtest::faultBase("stall"),
                         HttpLimits{.connectTimeoutMs = 2000, .totalTimeoutMs = 60000});
        for (int i = 0; i < 100; ++i)
            db.read("native" + std::to_string(i + 1), [&](const CloudRead&) { ++ran; });
        // Gives the worker 0.3 seconds to take up the reads, so that they are under way when the
        // client is destroyed.
        cloudtest::pumpUntil([] { return false; }, 0.3);
        EXPECT_EQ(db.pending(), 100u);
        // All hundred reads share one worker thread.
        EXPECT_EQ(HttpClient::liveWorkers(), 1);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Pumping once more would run any completion still queued for the client that has gone.
    cloudtest::pumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(HttpClient::liveWorkers(), 0);
    EXPECT_LT(seconds, 5.0);
}

TEST(CloudDatabase, WholeNumbers) {
    using nlohmann::json;
    // Text counts only when the whole of it is an integer, so "3x" and " 4" are refused, and 12.5
    // is refused and not cut to 12. The last case has twenty digits, more than a 64-bit integer
    // can hold, and must give no value instead of a wrapped one.
    const std::pair<json, std::optional<long long>> cases[] = {
        {json(5), 5},        {json("5"), 5},
        {json("60"), 60},    {json("-3"), -3},
        {json(12.5), {}},    {json("12.5"), {}},
        {json("3x"), {}},    {json("five"), {}},
        {json(""), {}},      {json(" 4"), {}},
        {json(nullptr), {}}, {json::object(), {}},
        {json(true), {}},    {json("99999999999999999999"), {}}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(CloudDatabase::wholeNumber(value), expected) << value.dump();
}

TEST(CloudSettings, AddressSourcesAndResolving) {
    EXPECT_TRUE(CloudSettings::isAcceptable("https://db.example.org/root"));
    EXPECT_TRUE(CloudSettings::isAcceptable("file:///tmp/tree"));
    EXPECT_FALSE(CloudSettings::isAcceptable("ftp://db.example.org"));
    EXPECT_FALSE(CloudSettings::isAcceptable("https://x/?auth=1"));
    EXPECT_FALSE(CloudSettings::isAcceptable("javascript:alert(1)"));
    EXPECT_EQ(CloudSettings::databaseAddress(), CloudSettings::embeddedAddress());
    // An address with an unacceptable scheme is ignored, so the embedded tree stays in use.
    CloudSettings::setCommandLineAddress("gopher://x");
    EXPECT_EQ(CloudSettings::databaseAddress(), CloudSettings::embeddedAddress());
    CloudSettings::setCommandLineAddress("http://127.0.0.1:1/db");
    EXPECT_EQ(CloudSettings::databaseAddress(), "http://127.0.0.1:1/db");
    CloudSettings::setCommandLineAddress("");

    EXPECT_EQ(CloudSettings::resolve("http://h/db", "images/a.png"), "http://h/db/images/a.png");
    // The base ends in a slash and the path begins with one, yet the result has a single slash
    // between them.
    EXPECT_EQ(CloudSettings::resolve("file:///t/cloud/", "/images/a.png"),
              "file:///t/cloud/images/a.png");
    // A full web address is kept as it stands and not joined to the base.
    EXPECT_EQ(CloudSettings::resolve("http://h/db", "https://cdn/x.png"), "https://cdn/x.png");
    EXPECT_EQ(CloudSettings::resolve("http://h/db", "../../etc/passwd"), "");
    EXPECT_EQ(CloudSettings::resolve("http://h/db", "ftp://x/y.png"), "");
    // A local file only from a local tree.
    EXPECT_EQ(CloudSettings::resolve("http://h/db", "file:///etc/passwd"), "");
    EXPECT_EQ(CloudSettings::resolve("https://h/db", "file:///t/cloud/images/a.png"), "");
    // From a local tree another local file is accepted, even one outside that tree.
    EXPECT_EQ(CloudSettings::resolve("file:///t/cloud", "file:///t/other/a.png"),
              "file:///t/other/a.png");
}

// Wraps `inner` in `depth` pairs of brackets: a depth of 2 gives [[1]].
std::string nested(int depth, const std::string& inner = "1") {
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

TEST(BoundedJson, RefusesDocumentsNestedTooDeeplyBeforeAnythingRecursiveSeesThem) {
    const int limit = BoundedJson::MaxDepth;
    std::string deepObject;
    // The loop includes `limit` itself, so it opens one object more than is allowed, and the
    // closing braces below match that number.
    for (int i = 0; i <= limit; ++i) deepObject += R"({"a":)";
    deepObject += "1" + std::string(std::size_t(limit + 1), '}');
    struct Case {
        std::string text;
        bool parsed;
        const char* errorHas;
    };
    // Exactly the limit is accepted and one level more is refused. Brackets inside a string are
    // text and add no depth. The unclosed run of brackets must be reported as too deep and not as
    // bad JSON, which shows that depth is checked before syntax.
    const Case cases[] = {
        {nested(limit), true, ""},
        {nested(limit + 1), false, "nested deeper"},
        {nested(100000, ""), false, "nested deeper"},  // would overflow the serialiser's stack
        {deepObject, false, "nested deeper"},
        {"[" + std::string(5000, '['), false, "nested deeper"},  // unclosed, still too deep
        {R"({"m_Name": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", true, ""},
        {"[1, 2", false, "not JSON"},
        {"<html>", false, "not JSON"},
        {"", false, "not JSON"},
    };
    for (const Case& c : cases) {
        // One of the texts is 200,000 characters long, so the trace shows only its beginning.
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string error;
        const auto value = BoundedJson::parse(c.text, &error);
        EXPECT_EQ(!value.is_discarded(), c.parsed);
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        // Only accepted values are written out again, since writing recurses once per level. The
        // text must then parse back to an equal value.
        if (c.parsed) {
            EXPECT_EQ(nlohmann::json::parse(value.dump()), value);
        }
    }
}

// A node nested 100,000 levels (200 KB, within the client's default cap), from an http server
// and from a file:// tree as in the crash's repro: the read fails once, nothing overflows.
TEST(CloudDatabase, DeeplyNestedNodesFailAndLogOnce) {
    REQUIRE_CLOUD_SERVERS();
    // The process number in the name keeps test runs going on at the same time out of each other's
    // files.
    const fs::path tree =
        fs::temp_directory_path() / ("velmora-deep-" + std::to_string(::getpid()));
    fs::create_directories(tree / "addtype");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything reads it. The node path gains ".json" to become the file name.
    std::ofstream(tree / "addtype/native.json") << nested(100000, "");
    for (const std::string& base : {cloudtest::faultBase("deep"), "file://" + tree.string()}) {
        SCOPED_TRACE(base);
        // A new capture for each address keeps the count of one from mixing the two runs.
        engine::LogCapture log;
        {
            // The default limits are used on purpose: the 200,000 byte document is over the quick
            // limits' 65,536, and would fail for its size before its depth was looked at.
            CloudDatabase db(base);
            auto r = readOnce(db, "addtype/native");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->outcome, Outcome::Failed);
            EXPECT_NE(r->error.find("nested deeper than 32"), std::string::npos) << r->error;
        }
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& l) {
                                    return l.find("nested deeper") != std::string::npos;
                                }),
                  1);
    }
    fs::remove_all(tree);
}

// A local tree may name only regular files: a FIFO (which blocked the client's thread in
// open() and hung exit), a device, a directory and a missing file all fail at once, and the
// client still ends at once.
TEST(FileUrl, ReadsOnlyRegularFilesAndNeverBlocks) {
    const fs::path dir =
        fs::temp_directory_path() / ("velmora-files-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "plain.json") << "5";
    // 2,001 bytes, against the limit of 1,000 passed to the reader below. The content is otherwise
    // valid, so size is the only reason to refuse it.
    std::ofstream(dir / "big.json") << std::string(2000, ' ') << "5";
    std::ofstream(dir / "with space.json") << "7";
    // Nothing ever opens this FIFO for writing, so an ordinary blocking open for reading would
    // wait forever.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    struct Case {
        std::string url;
        HttpResult::Outcome outcome;
        const char* errorHas;
    };
    using O = HttpResult::Outcome;
    const std::string base = "file://" + dir.string();
    // An empty host and "localhost" both mean this machine, and any other host is refused. %20 is
    // decoded to a space, while an encoded zero byte is refused because it would cut the file name
    // short after "plain.json".
    const Case cases[] = {
        {base + "/plain.json", O::Ok, ""},
        {base + "/with%20space.json", O::Ok, ""},
        {"file://localhost" + dir.string() + "/plain.json", O::Ok, ""},
        {base + "/fifo.json", O::Failed, "not a regular file"},
        {"file:///dev/zero", O::Failed, "not a regular file"},
        {base + "/folder", O::Failed, "not a regular file"},
        {base + "/none.json", O::NotFound, "no such file"},
        {base + "/big.json", O::TooLarge, "larger than"},
        {base + "/plain.json%00.png", O::Failed, "not a local file"},
        {"file://otherhost/etc/passwd", O::Failed, "not a local file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpResult r = FileUrl::read(c.url, 1000);
        EXPECT_EQ(r.outcome, c.outcome) << r.error;
        EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    }
    EXPECT_EQ(FileUrl::read(base + "/plain.json", 1000).body, "5");

    // Through the database and its thread: each fails once, and the client ends at once.
    const auto start = std::chrono::steady_clock::now();
    {
        CloudDatabase db(base, kQuick);
        // The client adds ".json", so this names the FIFO made above. The ordinary read after it
        // shows that the worker was not left stuck.
        auto fifo = readOnce(db, "fifo");
        ASSERT_TRUE(fifo) << "the read of a FIFO never completed";
        EXPECT_EQ(fifo->outcome, Outcome::Failed);
        auto plain = readOnce(db, "plain");
        ASSERT_TRUE(plain && plain->ok());
    }
    // The client has been destroyed by now, so the time includes waiting for its thread to end.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5);
    EXPECT_EQ(HttpClient::liveWorkers(), 0);
    fs::remove_all(dir);
}

}  // namespace
