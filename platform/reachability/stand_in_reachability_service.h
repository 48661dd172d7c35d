#pragma once
/// Reachability on a desktop: the machine's network interfaces, read at each question (a
/// netlink round trip; the game asks a few times a minute at most). A probe of one's own can
/// stand in for the interfaces (tests: a device that is online on a machine with loopback only).
#include <atomic>
#include <functional>

#include "platform/reachability/reachability_service.h"

class StandInReachabilityService : public ReachabilityService {
public:
    using Probe = std::function<bool()>;

    explicit StandInReachabilityService(Probe probe = interfaceUp) : _probe(std::move(probe)) {}

    bool hasConnection() const override;
    void setForcedOffline(bool offline) override;

    /// Whether an interface other than loopback is up and running with an IPv4 or IPv6 address.
    static bool interfaceUp();

private:
    Probe _probe;
    std::atomic<bool> _forcedOffline{false};
};
