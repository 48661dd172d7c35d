#include "platform/reachability/stand_in_reachability_service.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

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
    return !_forcedOffline.load() && _probe && _probe();
}

void StandInReachabilityService::setForcedOffline(bool offline) {
    if (_forcedOffline.exchange(offline) != offline)
        engine::Log::info(offline ? "network: forced offline"
                                  : "network: no longer forced offline");
}

bool StandInReachabilityService::interfaceUp() {
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;  // the browser's own answer
#endif
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        const unsigned flags = a->ifa_flags;
        up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
             (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}
