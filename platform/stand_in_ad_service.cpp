/*
 * Stands in for an ad network by logging and tracing each request, with nothing shown. The service
 * is made at the first current() call, and replacing it destroys the old one, so references to it
 * must not be kept.
 */
#include "platform/stand_in_ad_service.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace {
std::unique_ptr<AdService>& installed() {
    static std::unique_ptr<AdService> service;
    return service;
}
}  // namespace

AdService& AdService::current() {
    auto& s = installed();
    if (!s) s = std::make_unique<StandInAdService>();
    return *s;
}

void AdService::install(std::unique_ptr<AdService> service) {
    installed() = std::move(service);
}

void StandInAdService::showInterstitial() {
    engine::Log::info("ads (stand-in): interstitial requested");
    engine::Trace::emit("ads", "interstitial");
}

// The reward callback runs inside this call, before it returns, so the caller's state must be
// ready for it; an empty callback is skipped.
void StandInAdService::showRewarded(const std::string& kind, RewardCallback onReward) {
    engine::Log::info(
        fmt::format("ads (stand-in): rewarded video '{}' requested, reward granted", kind));
    engine::Trace::emit("ads", "rewarded", {{"kind", kind}});
    if (onReward) onReward(kind);
}
