/*
 * Answers whether the device is online by asking a probe at each call, unless an atomic flag
 * forces it offline. Installing null empties the slot, and the next current() fills it again.
 */
#include "platform/reachability/stand_in_reachability_service.h"

#include "engine/app/platform.h"
#include "engine/core/log.h"

namespace {
std::unique_ptr<ReachabilityService>& installed() {
    static std::unique_ptr<ReachabilityService> service;
    return service;
}
}  // namespace

ReachabilityService& ReachabilityService::current() {
    auto& s = installed();
    if (!s) s = std::make_unique<StandInReachabilityService>();
    return *s;
}

void ReachabilityService::install(std::unique_ptr<ReachabilityService> service) {
    installed() = std::move(service);
}

bool StandInReachabilityService::hasConnection() const {
    // The forced flag is tested first and spares the probe; an empty probe counts as offline.
    return !_forcedOffline.load() && _probe && _probe();
}

void StandInReachabilityService::setForcedOffline(bool offline) {
    // exchange returns the former value, so setting true twice logs once.
    if (_forcedOffline.exchange(offline) != offline)
        engine::Log::info(offline ? "network: forced offline"
                                  : "network: no longer forced offline");
}

bool StandInReachabilityService::interfaceUp() {
    return engine::Platform::current().hasNetworkConnection();
}
