// The reachability stand-in: the last reported request outcome decides, forcing offline wins
// over it, and reports may come from a network client's worker thread.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/engine.h"
#include "platform/stand_in_reachability_service.h"

namespace {

TEST(ReachabilityTest, TheLastRequestOutcomeDecides) {
    StandInReachabilityService net;
    EXPECT_EQ(net.hasConnection(), StandInReachabilityService::interfaceUp())
        << "before any request the network interfaces decide";
    net.reportRequestOutcome(false);
    EXPECT_FALSE(net.hasConnection());
    net.reportRequestOutcome(true);
    EXPECT_TRUE(net.hasConnection());
    net.reportRequestOutcome(false);
    EXPECT_FALSE(net.hasConnection());
}

TEST(ReachabilityTest, ForcedOfflineOverridesAnAnsweredRequest) {
    engine::Engine engine;  // the log line of the switch
    StandInReachabilityService net;
    net.reportRequestOutcome(true);
    net.setForcedOffline(true);
    EXPECT_FALSE(net.hasConnection());
    net.reportRequestOutcome(true);
    EXPECT_FALSE(net.hasConnection());
    net.setForcedOffline(false);
    EXPECT_TRUE(net.hasConnection());
}

TEST(ReachabilityTest, AWorkerThreadReportsWhileTheMainThreadAsks) {
    StandInReachabilityService net;
    std::thread client([&] {
        for (int i = 0; i < 1000; ++i) net.reportRequestOutcome(i % 2 == 0);
        net.reportRequestOutcome(true);
    });
    for (int i = 0; i < 1000; ++i) (void)net.hasConnection();
    client.join();
    EXPECT_TRUE(net.hasConnection());
}

TEST(ReachabilityTest, TheStandInIsCurrentUntilAnotherIsInstalled) {
    ReachabilityService::install(nullptr);
    EXPECT_NE(dynamic_cast<StandInReachabilityService*>(&ReachabilityService::current()), nullptr);
}

}  // namespace
