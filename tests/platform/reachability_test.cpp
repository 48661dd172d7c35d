// The reachability stand-in follows the device (its interfaces, or a probe standing in for
// them) both ways, forcing offline wins over it, and a cloud host that is down or up says
// nothing about the device: reads keep being made while the device is online and are refused
// without a request only while it is not.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/engine.h"
#include "platform/cloud/cloud_database.h"
#include "tests/platform/cloud_test_servers.h"

namespace {

constexpr HttpLimits kQuick{.connectTimeoutMs = 1000, .totalTimeoutMs = 1500};

std::optional<CloudRead> readOnce(CloudDatabase& db, const std::string& path) {
    std::optional<CloudRead> got;
    db.read(path, [&](const CloudRead& r) { got = r; });
    cloudtest::pumpUntil([&] { return got.has_value(); });
    return got;
}

TEST(ReachabilityTest, TheDeviceDecidesEachTimeItIsAsked) {
    EXPECT_EQ(StandInReachabilityService().hasConnection(),
              StandInReachabilityService::interfaceUp())
        << "the interfaces stand for the device";
    bool up = false;
    StandInReachabilityService net([&] { return up; });
    for (bool state : {false, true, false, true}) {
        up = state;
        EXPECT_EQ(net.hasConnection(), state) << "a connection that drops and comes back";
    }
}

TEST(ReachabilityTest, ForcedOfflineOverridesTheDevice) {
    engine::Engine engine;  // the log line of the switch
    StandInReachabilityService net([] { return true; });
    net.setForcedOffline(true);
    EXPECT_FALSE(net.hasConnection());
    net.setForcedOffline(false);
    EXPECT_TRUE(net.hasConnection());
}

TEST(ReachabilityTest, TheStandInIsCurrentUntilAnotherIsInstalled) {
    ReachabilityService::install(nullptr);
    EXPECT_NE(dynamic_cast<StandInReachabilityService*>(&ReachabilityService::current()), nullptr);
}

// A host that is down, then up: neither turns the device offline or online, and every read is
// made. With the device offline a read is refused without a request, and made again once the
// device is back.
TEST(ReachabilityTest, ACloudHostDownOrUpSaysNothingAboutTheDevice) {
    REQUIRE_CLOUD_SERVERS();
    bool deviceUp = true;
    ReachabilityService::install(
        std::make_unique<StandInReachabilityService>([&] { return deviceUp; }));
    cloudtest::LateHost host;
    ASSERT_FALSE(host.port.empty());
    CloudDatabase down(host.base("late"), kQuick);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto failed = readOnce(down, "addtype/native");
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->outcome, CloudRead::Outcome::Failed);
        EXPECT_NE(failed->error, "the device reports no connection") << "the read was made";
        EXPECT_TRUE(ReachabilityService::current().hasConnection());
    }
    ASSERT_TRUE(host.up());
    auto answered = readOnce(down, "addtype/native");
    ASSERT_TRUE(answered && answered->ok()) << (answered ? answered->error : "no completion");
    EXPECT_EQ(CloudDatabase::wholeNumber(answered->value), 2);

    deviceUp = false;
    EXPECT_FALSE(ReachabilityService::current().hasConnection()) << "not online for the run";
    auto refused = readOnce(down, "addtype/native");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, "the device reports no connection");
    deviceUp = true;
    auto again = readOnce(down, "addtype/native");
    ASSERT_TRUE(again && again->ok());
    ReachabilityService::install(nullptr);
}

TEST(ReachabilityTest, RetriesWaitThirtySecondsDoublingToTenMinutes) {
    const float expected[] = {30, 60, 120, 240, 480, 600, 600};
    for (int failures = 1; failures <= 7; ++failures)
        EXPECT_FLOAT_EQ(CloudDatabase::retryDelay(failures), expected[failures - 1]) << failures;
    EXPECT_FLOAT_EQ(CloudDatabase::retryDelay(1000), 600);
}

}  // namespace
