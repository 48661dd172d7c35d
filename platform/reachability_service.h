#pragma once
/// Internet reachability: whether the device has a connection. The answer follows a real signal:
/// the outcome of the last network request a client reported (a server answered: online; none
/// could be reached: offline); before any report, whether a network interface other than
/// loopback is up with an address. Forcing the device offline (the --offline flag) overrides
/// both. One service is current at a time; install it on the main thread while no request runs.
#include <memory>

class ReachabilityService {
public:
    virtual ~ReachabilityService() = default;
    /// Main thread.
    virtual bool hasConnection() const = 0;
    /// A network client reports how its last request ended: true when a server answered (any
    /// HTTP status), false when none was reached (name lookup, connect, time-out). Any thread.
    virtual void reportRequestOutcome(bool reachedServer) = 0;
    /// True makes hasConnection false whatever the signal says; false lets the signal decide.
    virtual void setForcedOffline(bool offline) = 0;

    static ReachabilityService& current();
    /// Replaces the current service; null puts the stand-in back.
    static void install(std::unique_ptr<ReachabilityService> service);
};
