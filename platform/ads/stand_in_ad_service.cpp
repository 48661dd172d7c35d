/*
 * Plays the advertising SDK with test advertisements on an in-game view. Interstitial and video
 * each step through None, Loading, Ready and Showing, while the banner has two flags of its own.
 * Timed work goes into a delivery queue through after, and the view's frame calls pump to run it,
 * so without a view nothing is delivered. A successful init releases the loads that waited and
 * starts the first video. An interstitial takes its turn in the overlay queue before it goes up; a
 * rewarded video goes straight to the view.
 */
#include "platform/ads/stand_in_ad_service.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "platform/ads/stand_in_ad_view.h"
#include "platform/overlay_queue.h"
#include "platform/reachability/reachability_service.h"

namespace {

// A function-local static is built on first use, so the slot exists even for a call made during
// static initialisation.
std::unique_ptr<AdService>& installed() {
    static std::unique_ptr<AdService> service;
    return service;
}

void trace(std::string_view name, nlohmann::json data = {}) {
    if (engine::Engine::hasCurrent()) engine::Trace::emit("ads", name, data);
}

nlohmann::json errorJson(const AdError& e) {
    return {{"code", e.code}, {"description", e.description}};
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

StandInAdService::StandInAdService() = default;

// The queued interstitial request captures this, so it is withdrawn first, even when no engine is
// running. The view is touched only while an engine is current.
StandInAdService::~StandInAdService() {
    if (OverlayQueue* q = OverlayQueue::existing()) q->cancel(OverlayQueue::Kind::Interstitial);
    if (!engine::Engine::hasCurrent()) return;
    if (StandInAdView* v = _view.get()) {
        v->reset();
        v->scene().destroy(&v->gameObject());
    }
}

void StandInAdService::setFillRateOverride(std::optional<int> percent) {
    _fillOverride = percent;
}

// The override wins over the store, and without an engine the store is not read. Values outside
// the range are clamped, so 150 counts as 100.
int StandInAdService::fillRate() {
    const int stored = _fillOverride                  ? *_fillOverride
                       : engine::Engine::hasCurrent() ? engine::Prefs::getInt(FillKey, 100)
                                                      : 100;
    return std::clamp(stored, 0, 100);
}

StandInAdView* StandInAdService::view() {
    if (!engine::Engine::hasCurrent()) return nullptr;
    if (StandInAdView* v = _view.get()) {
        // Scenes are compared by address: a live view in another scene is not reused, and loses
        // its link to pump so that only the new view drives the deliveries.
        if (&v->scene() == &engine::Engine::current().scene()) return v;
        v->onFrame = nullptr;  // the view of another engine's run: this run gets its own
    }
    // A full-screen advertisement on a view that went with its engine was closed with it.
    if (_inter == Unit::Showing) _inter = Unit::None;
    // Loading and Ready are kept, because their state and pending deliveries live in the service
    // and carry on with the new view.
    if (_video == Unit::Showing) _video = Unit::None;
    if (OverlayQueue* q = OverlayQueue::existing()) q->cancel(OverlayQueue::Kind::Interstitial);
    engine::GameObject* o = engine::Engine::current().scene().createObject("ad sdk");
    StandInAdView* v = o->addComponent<StandInAdView>();
    v->onFrame = [this] { pump(); };
    _view = v;
    return v;
}

// With no engine current there is no view to make, and the delivery stays queued until a later
// view pumps it.
void StandInAdService::after(float seconds, std::function<void()> fn) {
    view();  // the view's frame delivers
    _deliveries.after(seconds, std::move(fn));
}

void StandInAdService::pump() {
    _deliveries.pump();
}

// Judged when the load ends, not when it starts, so a connection lost in between counts. The
// random draw comes last and is not used up by the two earlier failures.
std::optional<AdError> StandInAdService::loadOutcome() {
    if (!ReachabilityService::current().hasConnection())
        return AdError{NoConnection, "No internet connection"};
    if (!_initialized) return AdError{NotInitialized, "The SDK is not initialised"};
    // A rate of 30 lets remainders 0 to 29 through and fails 30 to 99; 100 never fails here and 0
    // always does.
    if (int(_fill() % 100) >= fillRate()) return AdError{NoFill, "No ads to show"};
    return std::nullopt;
}

void StandInAdService::validateIntegration() {
    engine::Log::info("ads (stand-in): integration valid: interstitial, rewarded video, banner");
}

void StandInAdService::init(const std::string& appKey) {
    // Only success blocks a second call, so init can be tried again after an empty key.
    if (_initialized) return;
    if (appKey.empty()) {
        // The key itself is never written out; its absence is.
        engine::Log::error("ads (stand-in): no application key; the SDK stays uninitialised");
        // From now on loads no longer wait for init: they run their half second and end in an
        // error.
        _initFailed = true;
        trace("init", {{"ok", false}});
        if (std::exchange(_interWaits, false))
            after(0, [this] {
                onInterstitialAdLoadFailed(AdError{NotInitialized, "No application key"});
            });
        if (std::exchange(_bannerWaits, false))
            after(0, [this] {
                onBannerAdLoadFailed(AdError{NotInitialized, "No application key"});
            });
        return;
    }
    _initialized = true;
    trace("init", {{"ok", true}, {"fill", fillRate()}});
    // _initialized has to be set by now, or these loads could go straight back to waiting. Each
    // flag is cleared as it is read, so a waiting load is released once.
    if (std::exchange(_interWaits, false)) loadInterstitial();
    if (std::exchange(_bannerWaits, false)) loadBanner(BannerSize::Smart, BannerPosition::Bottom);
    loadVideo();
}

void StandInAdService::loadInterstitial() {
    view();                            // a new run lets go of the last run's showing
    if (_inter != Unit::None) return;  // one at a time, as the SDK does
    if (!_initialized && !_initFailed) {
        _interWaits = true;
        return;
    }
    _inter = Unit::Loading;
    trace("interstitial.load");
    after(LoadSeconds, [this] {
        if (_inter != Unit::Loading) return;
        if (auto error = loadOutcome()) {
            // Reset before the event, so a handler that asks for another load at once is not
            // turned away by the check for None.
            _inter = Unit::None;
            trace("interstitial.load_failed", errorJson(*error));
            onInterstitialAdLoadFailed(*error);
            return;
        }
        _inter = Unit::Ready;
        trace("interstitial.ready");
        onInterstitialAdReady();
    });
}

void StandInAdService::showInterstitial() {
    StandInAdView* v = view();
    // The refusal leaves _inter as it was: a loaded interstitial blocked by another full-screen
    // advertisement stays Ready. The event is queued, so the caller never hears back inside its
    // own call.
    if (_inter != Unit::Ready || !v || v->fullScreenShowing()) {
        trace("interstitial.show_failed");
        after(0, [this] {
            onInterstitialAdShowFailed(AdError{ShowFailed, "No interstitial loaded"});
        });
        return;
    }
    // Set before the request because putUpInterstitial accepts no other state. While it waits its
    // turn, isInterstitialReady is already false and a second show call fails.
    _inter = Unit::Showing;
    // Shown when no other screen is up; it keeps its place until then.
    engine::Ref<StandInAdView> ref = v;
    OverlayQueue::current().request(
        OverlayQueue::Kind::Interstitial, [this] { return putUpInterstitial(); },
        [ref] { return ref && ref->fullScreenShowing(); });
}

bool StandInAdService::putUpInterstitial() {
    StandInAdView* v = view();
    if (_inter != Unit::Showing || !v || v->fullScreenShowing()) {
        // If the screen is taken when the turn comes, the loaded advertisement is kept for another
        // try. If view() had to make a new view, it already set None and there is nothing to give
        // back.
        if (_inter == Unit::Showing) _inter = Unit::Ready;
        trace("interstitial.show_failed");
        after(0, [this] {
            onInterstitialAdShowFailed(AdError{ShowFailed, "No interstitial loaded"});
        });
        return false;
    }
    trace("interstitial.show");
    // Closing sets None at once while the closed event goes through the queue, so a handler of
    // that event can load the next interstitial.
    v->showFullScreen({false, [this] { after(0, [this] { onInterstitialAdClicked(); }); }, nullptr,
                       [this] {
                           _inter = Unit::None;
                           trace("interstitial.closed");
                           after(0, [this] { onInterstitialAdClosed(); });
                       }});
    after(0, [this] {
        onInterstitialAdOpened();
        onInterstitialAdShowSucceeded();
    });
    return true;
}

void StandInAdService::loadVideo() {
    view();
    if (_video != Unit::None) return;
    _video = Unit::Loading;
    trace("rewarded.load");
    after(LoadSeconds, [this] {
        if (_video != Unit::Loading) return;
        if (auto error = loadOutcome()) {
            _video = Unit::None;
            trace("rewarded.load_failed", errorJson(*error));
            onRewardedVideoAvailabilityChanged(false);
            // Repeats for as long as loads fail: one started at 0 s fails at 0.5 s and starts
            // again at 5.5 s, give or take a frame.
            after(RewardedRetrySeconds, [this] { loadVideo(); });
            return;
        }
        _video = Unit::Ready;
        trace("rewarded.available");
        onRewardedVideoAvailabilityChanged(true);
    });
}

void StandInAdService::showRewardedVideo() {
    StandInAdView* v = view();
    if (_video != Unit::Ready || !v || v->fullScreenShowing()) {
        trace("rewarded.show_failed");
        after(0, [this] {
            onRewardedVideoAdShowFailed(AdError{ShowFailed, "No rewarded video loaded"});
        });
        return;
    }
    _video = Unit::Showing;
    trace("rewarded.show");
    // Captured by value below, since the callbacks run after this function has returned.
    const AdPlacement placement{"DefaultRewardedVideo", "Virtual Item", 1};
    StandInAdView::FullScreen ad;
    ad.rewarded = true;
    ad.onClicked = [this, placement] {
        after(0, [this, placement] { onRewardedVideoAdClicked(placement); });
    };
    // The reward is sent from here alone, after the ended event in the same delivery. Closing by
    // itself grants nothing.
    ad.onEnded = [this, placement] {
        trace("rewarded.watched",
              {{"reward", placement.rewardName}, {"amount", placement.rewardAmount}});
        after(0, [this, placement] {
            onRewardedVideoAdEnded();
            onRewardedVideoAdRewarded(placement);
        });
    };
    // The next load starts after the closed event has gone out, and needs the None set here to get
    // past loadVideo's check.
    ad.onClosed = [this] {
        _video = Unit::None;
        trace("rewarded.closed");
        after(0, [this] {
            onRewardedVideoAdClosed();
            loadVideo();
        });
    };
    v->showFullScreen(std::move(ad));
    // Handlers hear that no video is available before they hear that this one opened and started.
    after(0, [this] {
        onRewardedVideoAvailabilityChanged(false);
        onRewardedVideoAdOpened();
        onRewardedVideoAdStarted();
    });
}

void StandInAdService::loadBanner(BannerSize, BannerPosition) {
    // A loaded banner is just made visible again, with no new load and no loaded event. Size and
    // position are ignored, which is why init can pass fixed ones for a waiting call.
    if (_bannerLoaded) {
        if (StandInAdView* v = view()) v->setBannerVisible(true);
        return;
    }
    if (_bannerLoading) return;
    if (!_initialized && !_initFailed) {
        _bannerWaits = true;
        return;
    }
    _bannerLoading = true;
    trace("banner.load");
    after(LoadSeconds, [this] { finishBannerLoad(); });
}

void StandInAdService::finishBannerLoad() {
    if (!_bannerLoading) return;  // destroyed meanwhile
    _bannerLoading = false;
    if (auto error = loadOutcome()) {
        trace("banner.load_failed", errorJson(*error));
        onBannerAdLoadFailed(*error);
        return;
    }
    _bannerLoaded = true;
    trace("banner.loaded");
    if (StandInAdView* v = view())
        v->setBannerVisible(true, [this] {
            trace("banner.clicked");
            after(0, [this] { onBannerAdClicked(); });
        });
    onBannerAdLoaded();
}

// _bannerLoaded stays set, so the next loadBanner brings the banner back without a load. The view
// is read directly, because hiding should not create one.
void StandInAdService::hideBanner() {
    trace("banner.hide");
    if (StandInAdView* v = _view.get()) v->setBannerVisible(false);
}

void StandInAdService::destroyBanner() {
    trace("banner.destroy");
    // Clearing both flags makes the next loadBanner go through a full load, and makes a pending
    // finishBannerLoad return without an event.
    _bannerLoaded = _bannerLoading = false;
    if (StandInAdView* v = _view.get()) v->setBannerVisible(false);
}

// Writes a log line only; loads and showings keep their state across a pause.
void StandInAdService::onApplicationPause(bool paused) {
    engine::Log::info(fmt::format("ads (stand-in): application {}", paused ? "paused" : "resumed"));
}
