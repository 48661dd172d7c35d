/*
 * Puts the game's advertisement requests through the no-ad setting and, for interstitials, a
 * connection check and a pause timer, then passes them to the mediation adapter. awake settles
 * which front stays, start creates the adapter and schedules the first banner, and update runs the
 * timer down. Until start has run there is no adapter, which is why the requests test it for null.
 */
#include "game/services/ad_manager.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/services/mediation_ad_manager.h"
#include "platform/promo/cross_promo_service.h"
#include "platform/reachability/reachability_service.h"
#include "platform/review/review_service.h"

void AdManager::awake() {
    if (_live && _live.get() != this) {
        scene().destroy(&gameObject());
        return;
    }
    _live = this;
    instance = this;
    scene().dontDestroyOnLoad(&gameObject());
}

void AdManager::onDestroy() {
    // A duplicate front being destroyed must not clear the pointer to the one that stays.
    if (instance == this) instance = nullptr;
}

void AdManager::start() {
    if (instance != this) return;  // a later front, going with its object at the frame's end
    mediation = gameObject().addComponent<MediationAdManager>();
    appkey = engine::Prefs::getString(AppKeySetting, appkey);  // the setting, else the scene value
    mediation->AppKey = appkey;
    CrossPromoService::current().newPromotion();
    startRoutine(showBannerLater());
}

engine::Routine AdManager::showBannerLater() {
    co_await engine::seconds(5);
    // The no-ad setting is read after the wait, so a value stored meanwhile still keeps the banner
    // away.
    ShowBanner();
}

void AdManager::update() {
    // The gate opens one update after the timer runs out: with 0.01 s left and a 0.016 s frame,
    // timer becomes -0.006 and canshowInter stays false until the next update.
    if (timer > 0) {
        timer -= engine::Time::deltaTime();
        canshowInter = false;
    } else {
        canshowInter = true;
    }
}

bool AdManager::noAds() {
    return engine::Prefs::getInt(NoAdKey, 0) == NoAdValue;
}

void AdManager::Inter() {
    const bool off = noAds();
    // With advertisements off the connection is not queried, so the trace then reports online as
    // false whatever the device's state.
    const bool online = !off && ReachabilityService::current().hasConnection();
    const bool shown = online && canshowInter;
    engine::Trace::emit(
        "ads", "inter.request",
        {{"noAds", off}, {"online", online}, {"canshowInter", canshowInter}, {"shown", shown}});
    if (!shown) return;
    if (mediation) mediation->ShowInst();
    // Only a request that passed the checks restarts the pause; a refused one leaves the timer
    // running.
    canshowInter = false;
    timer = intervalTime;
}

void AdManager::ResetTimer() {
    canshowInter = false;
    timer = intervalTime;
}

void AdManager::setInterval(float seconds) {
    engine::Trace::emit("ads", "interval", {{"seconds", seconds}});
    timer = seconds;
    intervalTime = seconds;
}

void AdManager::Reward(const std::string& rt) {
    engine::Trace::emit("ads", "reward.request", {{"kind", rt}, {"noAds", noAds()}});
    if (noAds()) return;
    if (mediation) mediation->ShowVideoAds(rt);
}

void AdManager::ShowBanner() {
    engine::Trace::emit("ads", "banner.request", {{"noAds", noAds()}});
    if (!noAds() && mediation) mediation->Show();
}

void AdManager::HideBanner() {
    // No check of the no-ad setting here, so a banner already up can still be taken down after
    // advertisements are switched off.
    if (mediation) mediation->HideBanner();
}

void AdManager::addExtraCoins() {
    engine::Prefs::addInt("dimoundcount", 50);  // held within the int range
}

void AdManager::OpenReviewPrompt(engine::GameObject* ReviewPanel) {
    // The answer may come after the panel is destroyed, so the callback holds a Ref and tests it
    // instead of keeping the raw pointer.
    engine::Ref<engine::GameObject> panel = ReviewPanel;
    engine::Trace::emit("ads", "review.request");
    ReviewService& review = ReviewService::current();
    review.requestReviewFlow([panel](int errorCode, const ReviewInfo& info) {
        engine::Trace::emit("ads", "review.requested", {{"error", errorCode}});
        if (errorCode != ReviewService::NoError) {
            engine::Log::info(fmt::format("review request failed: {}", errorCode));
            if (engine::GameObject* p = panel.get()) p->setActive(true);
            return;
        }
        ReviewService::current().launchReviewFlow(info,
                                                  [] { engine::Log::info("review flow ended"); });
    });
    if (ReviewPanel) ReviewPanel->setActive(true);
}
