#pragma once
/// Reachability as the platform port tells it (the machine's network interfaces, or the
/// browser's answer), read at each question (a netlink round trip on a desktop; the game asks a
/// few times a minute at most). A probe of one's own can stand in for the port (tests: a device
/// that is online on a machine with loopback only).
#include <atomic>
#include <functional>

#include "platform/reachability/reachability_service.h"

class StandInReachabilityService : public ReachabilityService {
public:
    using Probe = std::function<bool()>;

    explicit StandInReachabilityService(Probe probe = interfaceUp) : _probe(std::move(probe)) {}

    bool hasConnection() const override;
    void setForcedOffline(bool offline) override;

    /// The port's answer (Platform::hasNetworkConnection). Main thread.
    static bool interfaceUp();

private:
    Probe _probe;
    std::atomic<bool> _forcedOffline{false};
};
