#pragma once
/// Reachability on a desktop: the last request outcome reported by the game's network clients,
/// or, before the first report, the machine's network interfaces. Reports may come from any
/// thread.
#include <atomic>

#include "platform/reachability_service.h"

class StandInReachabilityService : public ReachabilityService {
public:
    bool hasConnection() const override;
    void reportRequestOutcome(bool reachedServer) override;
    void setForcedOffline(bool offline) override;

    /// Whether an interface other than loopback is up and running with an IPv4 or IPv6 address.
    static bool interfaceUp();

private:
    enum Outcome : int { None, Reached, Unreached };
    std::atomic<int> _last{None};
    std::atomic<bool> _forcedOffline{false};
};
