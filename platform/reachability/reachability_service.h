#pragma once
/// Internet reachability: whether the device has a connection. The answer follows the device,
/// never the health of one server: a network interface other than loopback up with an address
/// (the browser's own answer in a page), asked afresh each time, so a connection that drops
/// and comes back is seen both ways. A server that cannot be reached says nothing about the
/// device. Forcing the device offline (the --offline flag) overrides the answer. One service is
/// current at a time; install it on the main thread while no request runs.
#include <memory>

class ReachabilityService {
public:
    virtual ~ReachabilityService() = default;
    /// Main thread.
    virtual bool hasConnection() const = 0;
    /// True makes hasConnection false whatever the device says; false lets the device decide.
    virtual void setForcedOffline(bool offline) = 0;

    static ReachabilityService& current();
    /// Replaces the current service; null puts the stand-in back.
    static void install(std::unique_ptr<ReachabilityService> service);
};
