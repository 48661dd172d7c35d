/*
 * Keeps the pacing numbers and decides whether a request is skipped, retried or answered by its
 * callback. RequestInterstitial and RequestRewarded share requestWhenOnline, which goes through
 * invokeByName back to the same method each second until a connection exists. The pacing values
 * are static, so they outlive the component until resetStatics runs.
 */
#include "game/services/ad_pacing.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/common/admin_switch.h"
#include "game/core/prefs_manager.h"
#include "game/services/rate_us.h"
#include "platform/reachability/reachability_service.h"

void Velmora_AdManager::awake() {
    instance = this;
}

void Velmora_AdManager::onDestroy() {
    // The newest component owns the pointer, so an older one going away leaves it alone.
    if (instance == this) instance = nullptr;
}

void Velmora_AdManager::resetStatics() {
    // These values repeat the initialisers in the header; change both together.
    FirstTime = true;
    interstitialCooldown = 30;
    defaultAdInterval = 30;
    adIntervalChange = 0;
    maxCooldown = 0;
    rewardedCompleted = false;
    rewardedOpened = false;
    resetCooldown = false;
    remoteInitialNoAd = 1;
    _interstitialAvailable = false;
    _lastInterstitialTime = -99999;
}

void Velmora_AdManager::showInterstitial() {
    if (!Velmora_PrefsManager::GetAdStatus()) return;
    // The first call with ad status on is used up here; calls made while it is off do not count.
    if (FirstTime) {
        FirstTime = false;
        return;
    }
    if (Velmora_RateUs::ShowRateUs) return;
    engine::Log::info("SHOW ADS");
}

void Velmora_AdManager::ShowTestInterstitial() {
    if (!_interstitialAvailable) {
        engine::Log::info("*******************INTERSTITIAL NOT READY*******************");
        return;
    }
    // With cooldown 60, change 5 and maximum 60, the sum 65 is over, so it becomes
    // defaultAdInterval if resetCooldown is set, else 60. At launch values 30 exceeds the maximum
    // 0 and the cooldown drops to 0.
    interstitialCooldown += adIntervalChange;
    if (interstitialCooldown > maxCooldown)
        interstitialCooldown = resetCooldown ? defaultAdInterval : maxCooldown;
}

void Velmora_AdManager::showRewarded(Action onComplete) {
    if (Velmora_PrefsManager::GetAdStatus()) {
        onRewardedCompleted = std::move(onComplete);
        return;
    }
    // With ad status off the callback runs at once; otherwise it is stored, replacing an earlier
    // one.
    if (onComplete) onComplete();
}

void Velmora_AdManager::RequestInterstitial() {
    requestWhenOnline("RequestInterstitial");
}

void Velmora_AdManager::RequestRewarded() {
    requestWhenOnline("RequestRewarded");
}

void Velmora_AdManager::requestWhenOnline(std::string_view name) {
    if (ReachabilityService::current().hasConnection()) return;
    engine::Trace::emit("ads", "pacing.retry", {{"call", name}});
    invokeByName(name, 1);
}

void Velmora_AdManager::invokeByName(std::string_view name, float delay) {
    // The lambda captures nothing because its closure is gone before the wait ends; parameters
    // live in the coroutine's frame. The name is copied to a std::string for the same reason, as a
    // string_view could dangle.
    startRoutine([](Velmora_AdManager* self, std::string name, float delay) -> engine::Routine {
        co_await engine::seconds(delay);
        if (name == "RequestInterstitial")
            self->RequestInterstitial();
        else if (name == "RequestRewarded")
            self->RequestRewarded();
        else
            engine::Log::warning(fmt::format("ad pacing: no operation named '{}' to call", name));
    }(this, std::string(name), delay));
}

engine::Routine Velmora_AdManager::waitRequestInterstitial() {
    co_await engine::seconds(5);
    RequestInterstitial();
}

engine::Routine Velmora_AdManager::waitRequestRewarded() {
    co_await engine::seconds(5);
    RequestRewarded();
}

void Velmora_AdManager::SdkInitialized() {
    if (!Velmora_PrefsManager::GetAdStatus() || AdminSwitch::on) return;
    // When offline, each request starts its own retry chain.
    RequestRewarded();
    RequestInterstitial();
}
