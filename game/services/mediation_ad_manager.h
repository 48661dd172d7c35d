#pragma once
/// The adapter to the advertising mediation SDK: starts it, sets up the interstitial,
/// rewarded-video and banner units, handles every SDK event, and turns what the player saw into
/// the front's events: a rewarded video watched to its end raises its reward (the game continues
/// the lost level on AdManager::ContinueReward and skips it on AdManager::SkipReward).
/// Added by the front to the front's object, so it survives scene loads with it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

struct AdError;
struct AdPlacement;
class AdManager;

class MediationAdManager : public engine::Component {
public:
    static inline engine::Single<MediationAdManager> Instance;
    std::string AppKey;
    std::string RewardType;
    bool rewardedVideoAvailability = false;

    void ShowInst();
    void ShowVideoAds(const std::string& rt);
    void Show();
    void HideBanner();
    void DestroyBanner();
    void RewardInit();
    void InterInit();
    void BannerInit();
    bool interstitialInitialised() const { return initInter; }

    void OnApplicationPause(bool isPaused);
    void OnApplicationQuit();

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void RewardNow();
    /// The front on this object, whose events tell the game what happened; null (with a log
    /// line) when the adapter was added to some other object.
    AdManager* front();
    template <typename... A>
    void on(engine::Event<A...>& event, void (MediationAdManager::*handler)(A...));

    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClickedEvent(const AdPlacement& placement);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const AdPlacement& placement);
    void RewardedVideoAdShowFailedEvent(const AdError& error);
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const AdError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const AdError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const AdError& error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();

    bool initInter = false;
    bool _quitSeen = false;
    bool _pauseHeard = false;
    bool _rewardHandlers = false, _interHandlers = false, _bannerHandlers = false;
    // The first adapter; `Instance` may outlive an engine that ended without callbacks.
    static inline engine::Ref<MediationAdManager> _first;
};
