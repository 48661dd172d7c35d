/*
 * Connects the advertising SDK's event stream to the front on the same object. Enabling the
 * component subscribes the handlers and requests the first ads, while start hands the app key to
 * the SDK. From then on work arrives either as a request to show something or as an SDK event. A
 * rewarded video spans several events, and RewardType is the state that ties them together: it is
 * set when the video is shown, read when the reward or the close arrives, and emptied once the
 * reward was raised or the show failed.
 */
#include "game/services/mediation_ad_manager.h"

#include <fmt/format.h>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "game/services/ad_manager.h"
#include "platform/ads/ad_service.h"
#include "platform/reachability/reachability_service.h"

namespace {

void log(std::string_view line) {
    engine::Log::info(fmt::format("ads: {}", line));
}

// For event X with code 7 and description "text" the line reads "ads: X 7 - text".
void logError(std::string_view event, const AdError& e) {
    engine::Log::info(fmt::format("ads: {} {} - {}", event, e.code, e.description));
}

bool online() {
    return ReachabilityService::current().hasConnection();
}

}  // namespace

// Only the first live adapter claims Instance and listens for pauses, so the SDK hears each pause
// once even if a second adapter exists. A later adapter still keeps its object across scene loads,
// since that call stands outside the check.
void MediationAdManager::awake() {
    if (!_first) {
        _first = this;
        Instance = this;
        // The app going to the background and back reaches the SDK from the first adapter.
        if (engine::Engine::hasCurrent()) {
            engine::Engine::current().onApplicationPause.add(
                this, &MediationAdManager::OnApplicationPause);
            _pauseHeard = true;
        }
    }
    scene().dontDestroyOnLoad(&gameObject());
}

void MediationAdManager::onEnable() {
    RewardInit();
    InterInit();
    BannerInit();
}

// AppKey is handed over here, so whoever adds this component must fill it before start runs.
void MediationAdManager::start() {
    AdService& sdk = AdService::current();
    log("validate integration");
    sdk.validateIntegration();
    log(fmt::format("plug-in version {}", sdk.pluginVersion()));
    log("initialising");
    sdk.init(AppKey);
}

void MediationAdManager::update() {
    // The quit request can stay true for several frames; the latch makes the quit step run once.
    if (!_quitSeen && engine::Application::quitRequested()) {
        _quitSeen = true;
        OnApplicationQuit();
    }
}

// Instance is cleared only by the adapter that holds it, so destroying a second one leaves the
// first reachable. The pause handler is removed only if this adapter added it and an engine still
// exists. The SDK subscriptions stay in place, and the reference check in their wrapper silences
// them.
void MediationAdManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
    if (std::exchange(_pauseHeard, false) && engine::Engine::hasCurrent())
        engine::Engine::current().onApplicationPause.remove(
            this, &MediationAdManager::OnApplicationPause);
}

// Subscribes a member function through a lambda that holds a Ref instead of a bare this, which
// could dangle. The argument types are deduced from both the event and the handler, so a handler
// whose signature differs from its event does not compile.
template <typename... A>
void MediationAdManager::on(engine::Event<A...>& event, void (MediationAdManager::*handler)(A...)) {
    // The service outlives engines, and an engine that ends runs no onDestroy: a handler of a
    // gone adapter does nothing.
    engine::Ref<MediationAdManager> self = this;
    event.add([self, handler](A... args) {
        if (MediationAdManager* m = self.get()) (m->*handler)(args...);
    });
}

// The exchange sets the flag and returns its old value in one step, so only the first enabling
// subscribes. Without it, disabling and enabling the component would make every handler run twice
// per event.
void MediationAdManager::RewardInit() {
    if (std::exchange(_rewardHandlers, true)) return;  // enabled again: the handlers are there
    AdService& sdk = AdService::current();
    using M = MediationAdManager;
    on(sdk.onRewardedVideoAdOpened, &M::RewardedVideoAdOpenedEvent);
    on(sdk.onRewardedVideoAdClicked, &M::RewardedVideoAdClickedEvent);
    on(sdk.onRewardedVideoAdClosed, &M::RewardedVideoAdClosedEvent);
    on(sdk.onRewardedVideoAvailabilityChanged, &M::RewardedVideoAvailabilityChangedEvent);
    on(sdk.onRewardedVideoAdStarted, &M::RewardedVideoAdStartedEvent);
    on(sdk.onRewardedVideoAdEnded, &M::RewardedVideoAdEndedEvent);
    on(sdk.onRewardedVideoAdRewarded, &M::RewardedVideoAdRewardedEvent);
    on(sdk.onRewardedVideoAdShowFailed, &M::RewardedVideoAdShowFailedEvent);
}

// The guard covers the subscriptions alone: each enabling requests an interstitial again.
void MediationAdManager::InterInit() {
    AdService& sdk = AdService::current();
    if (!std::exchange(_interHandlers, true)) {
        using M = MediationAdManager;
        on(sdk.onInterstitialAdReady, &M::InterstitialAdReadyEvent);
        on(sdk.onInterstitialAdLoadFailed, &M::InterstitialAdLoadFailedEvent);
        on(sdk.onInterstitialAdShowSucceeded, &M::InterstitialAdShowSucceededEvent);
        on(sdk.onInterstitialAdShowFailed, &M::InterstitialAdShowFailedEvent);
        on(sdk.onInterstitialAdClicked, &M::InterstitialAdClickedEvent);
        on(sdk.onInterstitialAdOpened, &M::InterstitialAdOpenedEvent);
        on(sdk.onInterstitialAdClosed, &M::InterstitialAdClosedEvent);
    }
    log("load interstitial");
    sdk.loadInterstitial();
}

// Subscribing comes before the no-ads check, so the handlers are in place even when no banner is
// requested, and the switch is read afresh at each enabling.
void MediationAdManager::BannerInit() {
    AdService& sdk = AdService::current();
    if (!std::exchange(_bannerHandlers, true)) {
        using M = MediationAdManager;
        on(sdk.onBannerAdLoaded, &M::BannerAdLoadedEvent);
        on(sdk.onBannerAdLoadFailed, &M::BannerAdLoadFailedEvent);
        on(sdk.onBannerAdClicked, &M::BannerAdClickedEvent);
        on(sdk.onBannerAdScreenPresented, &M::BannerAdScreenPresentedEvent);
        on(sdk.onBannerAdScreenDismissed, &M::BannerAdScreenDismissedEvent);
        on(sdk.onBannerAdLeftApplication, &M::BannerAdLeftApplicationEvent);
    }
    // A loaded banner shows itself, so with the no-ads switch on none is loaded at all.
    if (AdManager::noAds()) return;
    log("load banner (smart, bottom)");
    sdk.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
}

// Shows only what is already loaded; a miss is logged and traced, and does not request a load.
void MediationAdManager::ShowInst() {
    AdService& sdk = AdService::current();
    if (sdk.isInterstitialReady()) {
        log("show interstitial");
        sdk.showInterstitial();
    } else {
        log("interstitial not ready");
        engine::Trace::emit("ads", "inter.not_ready");
    }
}

// Remembers the kind in RewardType, because the SDK's reward event does not bring it back: the
// later handlers know what to pay only from this field. With no video available the field is left
// alone and the front is told at once.
void MediationAdManager::ShowVideoAds(const std::string& rt) {
    AdService& sdk = AdService::current();
    if (sdk.isRewardedVideoAvailable()) {
        log(fmt::format("show rewarded video for '{}'", rt));
        sdk.showRewardedVideo();
        RewardType = rt;
    } else {
        log("no rewarded video available");
        engine::Trace::emit("ads", "reward.not_available", {{"kind", rt}});
        if (AdManager* f = front()) f->onVideoUnavailable.invoke(rt);
    }
}

void MediationAdManager::Show() {
    log("load banner (smart, bottom)");
    AdService::current().loadBanner(BannerSize::Smart, BannerPosition::Bottom);
}

void MediationAdManager::HideBanner() {
    log("hide banner");
    AdService::current().hideBanner();
}

void MediationAdManager::DestroyBanner() {
    log("destroy banner");
    AdService& sdk = AdService::current();
    sdk.destroyBanner();
    sdk.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
}

// Looked up at each call, so no pointer to the front is kept that could go stale. Callers must
// check for null.
AdManager* MediationAdManager::front() {
    AdManager* f = gameObject().getComponent<AdManager>();
    if (!f) engine::Log::warning("ads: the SDK adapter has no front on its object to tell");
    return f;
}

// Raises the front's reward event for the remembered kind. An empty kind means no reward is
// pending, for instance because it was already raised. Kinds other than skip and continue are
// logged and go no further. The caller empties RewardType afterwards.
void MediationAdManager::RewardNow() {
    if (RewardType.empty()) return;
    engine::Trace::emit("ads", "reward.paid", {{"kind", RewardType}});
    if (RewardType != AdManager::SkipReward && RewardType != AdManager::ContinueReward) {
        engine::Log::info(fmt::format("reward '{}' pays nothing", RewardType));
        return;
    }
    AdManager* f = front();
    if (!f) return;
    // A missing listener only causes a warning here, because the reward would otherwise be lost
    // without a sign.
    if (f->onRewardEarned.empty())
        engine::Log::warning(
            fmt::format("reward '{}' earned with nothing in the scene to pay it", RewardType));
    // A copy: a handler may ask for the next video, which sets RewardType again.
    const std::string kind = RewardType;
    f->onRewardEarned.invoke(kind);
}

void MediationAdManager::OnApplicationPause(bool isPaused) {
    log(fmt::format("application paused: {}", isPaused));
    AdService::current().onApplicationPause(isPaused);
}

// Calls the SDK directly because DestroyBanner would request a new banner right after removing the
// old one.
void MediationAdManager::OnApplicationQuit() {
    AdService::current().destroyBanner();
}

void MediationAdManager::RewardedVideoAdOpenedEvent() {
    log("RewardedVideoAdOpenedEvent");
    if (AdManager* f = front()) f->onAdShown.invoke(AdManager::Format::RewardedVideo);
}

void MediationAdManager::RewardedVideoAdClickedEvent(const AdPlacement& placement) {
    log(fmt::format("RewardedVideoAdClickedEvent {}", placement.rewardName));
}

// Tells an early close from a finished video by RewardType alone. If the reward came first, the
// field is already empty and nothing is raised; if a kind is still there, the front hears that the
// video closed early.
void MediationAdManager::RewardedVideoAdClosedEvent() {
    log("RewardedVideoAdClosedEvent");
    // The reward comes before the close when the video ran to its end; the kind is kept, so
    // that an SDK reporting the reward after the close still pays it.
    if (RewardType.empty()) return;
    // Copied because a listener may start another video, which overwrites RewardType during the
    // call.
    const std::string kind = RewardType;
    if (AdManager* f = front()) f->onVideoClosedEarly.invoke(kind);
}

// Records the last reported state for readers of the public field; ShowVideoAds asks the SDK
// itself instead.
void MediationAdManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    log(fmt::format("RewardedVideoAvailabilityChangedEvent {}", available));
    rewardedVideoAvailability = available;
}

void MediationAdManager::RewardedVideoAdStartedEvent() {
    log("RewardedVideoAdStartedEvent");
}

void MediationAdManager::RewardedVideoAdEndedEvent() {
    log("RewardedVideoAdEndedEvent");
}

void MediationAdManager::RewardedVideoAdRewardedEvent(const AdPlacement& placement) {
    // A player who just watched a whole video has had the ad break: the interstitial pause
    // starts again from here, before the reward's own steps (a won chain's NEXT) could ask.
    if (AdManager* f = front()) f->ResetTimer();
    RewardNow();
    // Emptying the kind after paying marks this video as settled: a close event that follows
    // raises no early close, and a repeated reward event pays nothing.
    RewardType.clear();
    log(fmt::format("RewardedVideoAdRewardedEvent {} {}", placement.rewardAmount,
                    placement.rewardName));
}

// Takes the kind and empties the field in one step, so a close event arriving after the failure
// does not also report an early close.
void MediationAdManager::RewardedVideoAdShowFailedEvent(const AdError& error) {
    logError("RewardedVideoAdShowFailedEvent", error);
    // The SDK said it had a video and then could not show it (another advertisement came up
    // first): no reward is on its way, and the player is told, as when none was available.
    const std::string kind = std::exchange(RewardType, {});
    if (kind.empty()) return;
    // Shares its event name with the case where no video was available; the show_failed field
    // tells the two apart.
    engine::Trace::emit("ads", "reward.not_available", {{"kind", kind}, {"show_failed", true}});
    if (AdManager* f = front()) f->onVideoUnavailable.invoke(kind);
}

// The flag feeds interstitialInitialised; whether an interstitial can be shown is decided by the
// SDK's own answer in ShowInst.
void MediationAdManager::InterstitialAdReadyEvent() {
    initInter = true;
    log("InterstitialAdReadyEvent");
}

void MediationAdManager::InterstitialAdLoadFailedEvent(const AdError& error) {
    logError("InterstitialAdLoadFailedEvent", error);
    // Without a connection a new request would likely fail and lead straight back here, so the
    // chain stops. The next enabling or the next closed interstitial requests one again.
    if (!online()) {
        engine::Log::info("Error. Check internet connection!");
        return;
    }
    initInter = false;
    AdService::current().loadInterstitial();
}

void MediationAdManager::InterstitialAdShowSucceededEvent() {
    log("InterstitialAdShowSucceededEvent");
}

void MediationAdManager::InterstitialAdShowFailedEvent(const AdError& error) {
    logError("InterstitialAdShowFailedEvent", error);
}

void MediationAdManager::InterstitialAdClickedEvent() {
    log("InterstitialAdClickedEvent");
}

void MediationAdManager::InterstitialAdOpenedEvent() {
    log("InterstitialAdOpenedEvent");
    if (AdManager* f = front()) f->onAdShown.invoke(AdManager::Format::Interstitial);
}

// Requests the next interstitial as soon as one closes, since ShowInst needs one already loaded.
void MediationAdManager::InterstitialAdClosedEvent() {
    AdService::current().loadInterstitial();
    log("InterstitialAdClosedEvent");
}

void MediationAdManager::BannerAdLoadedEvent() {
    engine::Log::info("Banner Ad Loaded");
    Show();
}

void MediationAdManager::BannerAdLoadFailedEvent(const AdError& error) {
    logError("BannerAdLoadFailedEvent", error);
}

void MediationAdManager::BannerAdClickedEvent() {
    log("BannerAdClickedEvent");
}

void MediationAdManager::BannerAdScreenPresentedEvent() {
    log("BannerAdScreenPresentedEvent");
}

void MediationAdManager::BannerAdScreenDismissedEvent() {
    log("BannerAdScreenDismissedEvent");
}

void MediationAdManager::BannerAdLeftApplicationEvent() {
    log("BannerAdLeftApplicationEvent");
}
